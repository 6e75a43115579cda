#pragma once

#include <string>

/// A Facebook account as the registration screen fills it from the Facebook agent and the
/// player's input: names, birthday (never sent), the Facebook user id, gender, the numeric
/// country code as text ("" when none was chosen), the Facebook access token, e-mail (may
/// be empty) and user name. A plain value, every text empty by default.
struct FbUserInfo {
    std::string firstName;
    std::string lastName;
    std::string birthday;
    std::string facebookUid;
    std::string gender;
    std::string country;
    std::string accessToken;
    std::string email;
    std::string username;
};
