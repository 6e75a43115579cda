/*
 * Runs a scene filled with one plain colour as the host's application. Launching readies the view
 * before the scene starts, and moving to the background or foreground stops or restarts the
 * director's animation.
 */
#include "PlaceholderApplication.h"

#include "ApplicationFactory.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace host {

void PlaceholderApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    engine::GLView::setGLContextAttrs(attrs);
}

bool PlaceholderApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view already set on the director is kept; one is created only when there is none.
    if (!view) {
        view = engine::GLView::create("Pennivo");
        director->setOpenGLView(view);
    }
    // With the default 720 x 960 frame both axes scale by 1.875 (720 / 384 and 960 / 512), so the
    // design area matches the frame's shape.
    view->setDesignResolutionSize(384.f, 512.f, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.f / 60.f);

    engine::Scene* scene = engine::Scene::create();
    engine::LayerColor* background = engine::LayerColor::create(engine::Color4B(98, 221, 251, 255));
    if (!scene || !background) return false;
    scene->addChild(background);
    director->runWithScene(scene);
    engine::log("host: placeholder application running");
    return true;
}

void PlaceholderApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void PlaceholderApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

engine::Application* createApplication(const DesktopOptions&) { return new PlaceholderApplication(); }

}  // namespace host
