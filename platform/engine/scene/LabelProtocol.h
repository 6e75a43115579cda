#pragma once

#include <string>

namespace engine {

/// A node that shows a text which callers set as a whole (labels; count-up actions test
/// for it with a dynamic cast).
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace engine
