#include "engine/ui/WebView.h"

namespace engine {
namespace ui {

void WebView::loadURL(const std::string& url) {
    _url = url;
    _loadedURLs.push_back(url);
}

}  // namespace ui
}  // namespace engine
