#pragma once

#include "Helpers/BaseSceneLayer.h"

namespace engine {
class Scene;
namespace ui {
class WebView;
}  // namespace ui
}  // namespace engine

/// One web page inside the game under a title, with a back button. It is pushed over the
/// screen that opens it and pops itself, so that screen comes back as it was left.
class WebviewScene : public BaseSceneLayer {
public:
    /// A new scene (autoreleased) holding the page layer for `url` under `title`; null when it fails.
    static engine::Scene* createScene(const char* url, const char* title);
    static WebviewScene* create(const char* url, const char* title);

    /// Removes the layer's own key handler, then the base layer's exit step.
    void onExit() override;
    /// Builds the screen and starts loading the page; false only when the base layer fails.
    virtual bool init(const char* url, const char* title);

    /// The back button and the back key: pops this screen.
    void didClickBack();

    engine::ui::WebView* getWebView() const { return webView; }

    static const char* const kWebViewName;
    static const char* const kTitleName;

protected:
    WebviewScene() = default;
    using BaseSceneLayer::init;

    engine::ui::WebView* webView = nullptr;
};
