#pragma once

#include <string>

/// A user-name account as the registration and settings screens fill it: e-mail (may be
/// empty), user name, password and the numeric country code as text ("" when none was
/// chosen). A plain value, every text empty by default.
struct UserInfo {
    std::string email;
    std::string username;
    std::string password;
    std::string country;
};
