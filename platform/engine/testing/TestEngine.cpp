#include "engine/testing/TestEngine.h"

#include "engine/director/Director.h"

namespace engine {

TestEngine::TestEngine(const Size& frame, const Size& design, ResolutionPolicy policy) {
    Director* director = Director::getInstance();
    director->resetForTests();
    _view = GLView::createWithRect("test", Rect(0.f, 0.f, frame.width, frame.height));
    if (_view) {
        _view->retain();  // the test may reset the director and install the view again
        _view->setDesignResolutionSize(design.width, design.height, policy);
        director->setOpenGLView(_view);
    }
}

TestEngine::~TestEngine() {
    Director::getInstance()->resetForTests();
    safeRelease(_view);
}

}  // namespace engine
