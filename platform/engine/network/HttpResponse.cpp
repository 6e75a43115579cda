/*
 * Ties the request's lifetime to its response: one reference taken on construction, given back on
 * destruction.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    safeRetain(_request);
}

HttpResponse::~HttpResponse() {
    safeRelease(_request);
}

}  // namespace network
}  // namespace engine
