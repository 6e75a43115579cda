#pragma once

#include <string>

namespace store {

/// The store's debug log: one engine log line "store: <tag> <message>".
/// Never pass secrets or tokens.
class StoreLog {
public:
    static void logDebug(const std::string& tag, const std::string& message);
    static void logError(const std::string& tag, const std::string& message);
};

}  // namespace store
