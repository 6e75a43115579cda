#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
namespace network {

class HttpRequest;

/// The answer to one sending of an `HttpRequest`, handed to its callback on the main thread.
/// A transport failure (refused, closed, time-out, DNS, TLS, unsupported URL) has code 0,
/// an empty body, `isSucceed()` false and the reason in `getErrorBuffer()`.
/// The response retains its request; it is released after the callback returns, so a
/// callback that keeps it must retain it.
class HttpResponse : public Ref {
public:
    /// Retains `request` (may be null).
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    /// The request this answers (its tag and user data are read from here).
    HttpRequest* getHttpRequest() const { return _request; }
    /// The HTTP status code, or 0 when the transfer failed.
    long getResponseCode() const { return _responseCode; }
    /// True when a status line arrived (any status, 404 and 500 included); false on a
    /// transport failure.
    bool isSucceed() const { return _succeed; }
    /// The body bytes exactly as received (may be empty, may hold NUL bytes).
    const std::vector<char>& getResponseData() const { return _data; }
    /// The body as one text (same bytes as `getResponseData`).
    std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
    /// The raw header block of the answer: status line and header lines, each ending in CRLF.
    const std::vector<char>& getResponseHeader() const { return _header; }
    /// Why the transfer failed ("" when it did not).
    const std::string& getErrorBuffer() const { return _errorBuffer; }
    /// True when the transfer failed because the answer passed its size limit (the request's
    /// `setMaxResponseSize`, else the client's `setMaxBodySize`).
    bool isTooLarge() const { return _tooLarge; }

private:
    friend class HttpClient;

    HttpRequest* _request = nullptr;
    long _responseCode = 0;
    bool _succeed = false;
    bool _tooLarge = false;
    std::vector<char> _data;
    std::vector<char> _header;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace engine
