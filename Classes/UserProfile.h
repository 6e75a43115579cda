#pragma once

#include "engine/base/Value.h"

/// The signed-in user's profile as the back-end client keeps it (in memory and in
/// "User.plist"): "firstname", "lastname", "country" (numeric country code text), "avatar"
/// (picture URL), "username", "email", "gender" (texts), "rank" and "id" (integers) and
/// "score" (a double, or the integer 0 when the back end sent none). Empty when signed out.
using UserProfile = engine::ValueMap;
