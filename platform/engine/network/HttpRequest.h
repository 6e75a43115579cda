#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

/// One HTTP request: method, URL, headers in order, body bytes, tag, user data and the
/// callback that receives the answer. Made with `new` (count 1); the caller releases its
/// reference after `HttpClient::send`, which holds its own until the answer is delivered.
/// A request may be sent again after it was answered (for example with replaced headers).
/// Main thread only: the client copies what it needs when the request is sent.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    /// Called on the main thread with the client (null after `HttpClient::destroyInstance`)
    /// and the response, which lives at least until the callback returns.
    using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest();
    ~HttpRequest() override;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    /// The full URL; only "http://" and "https://" URLs are sent.
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    /// Copies exactly `size` bytes from `data` (any byte value); null or 0 gives an empty body.
    void setRequestData(const char* data, size_t size);
    /// The body bytes (not NUL-terminated); null when the body is empty.
    const char* getRequestData() const { return _data.empty() ? nullptr : _data.data(); }
    size_t getRequestDataSize() const { return _data.size(); }

    /// Replaces the whole header list; each entry is one "Name: value" line, sent in this order.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    /// A free text naming the call; the answer reads it back from the response's request.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    /// One value kept with the request (a page number, an item id); survives resends.
    void setUserData(const Value& userData) { _userData = userData; }
    const Value& getUserData() const { return _userData; }

    void setResponseCallback(ResponseCallback callback) { _callback = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return _callback; }

    /// The most body bytes the answer may have, in place of the client's cap (0, the default:
    /// the client's `setMaxBodySize`). A longer answer is cut off and reported as a transport
    /// failure whose response says `isTooLarge()`.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    /// Connect time-out in seconds that the last `send` copied from the client (0 before).
    int getTimeoutForConnect() const { return _timeoutForConnect; }
    /// Whole-transfer (read) time-out in seconds that the last `send` copied from the client.
    int getTimeoutForRead() const { return _timeoutForRead; }

private:
    friend class HttpClient;

    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _data;
    std::vector<std::string> _headers;
    std::string _tag;
    Value _userData;
    ResponseCallback _callback;
    int _timeoutForConnect = 0;
    int _timeoutForRead = 0;
    size_t _maxResponseSize = 0;
};

}  // namespace network
}  // namespace engine
