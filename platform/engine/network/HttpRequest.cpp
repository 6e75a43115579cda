/*
 * Copies the body bytes into the request's own storage, so the caller's buffer need not outlive
 * the setRequestData call.
 */
#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

HttpRequest::HttpRequest() = default;

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* data, size_t size) {
    if (data == nullptr || size == 0) {
        _data.clear();
        return;
    }
    _data.assign(data, data + size);
}

}  // namespace network
}  // namespace engine
