#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
namespace ui {

/// A web page shown in a box. Headless it loads nothing: it records the URLs asked for and
/// the scale-to-fit flag, so tests can check what the screen would show.
class WebView : public Node {
public:
    CREATE_FUNC(WebView)

    /// Records `url` as the page shown.
    void loadURL(const std::string& url);
    /// The last URL loaded ("" before any).
    const std::string& getURL() const { return _url; }
    /// Every URL loaded, in order.
    const std::vector<std::string>& getLoadedURLs() const { return _loadedURLs; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    bool getScalesPageToFit() const { return _scalesPageToFit; }

protected:
    WebView() = default;

    std::string _url;
    std::vector<std::string> _loadedURLs;
    bool _scalesPageToFit = false;
};

}  // namespace ui
}  // namespace engine
