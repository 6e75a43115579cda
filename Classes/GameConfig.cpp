/*
 * Turns a JSON text into process-wide settings and exposes the addresses through shared C-string
 * pointers. loadFromFile reads the bytes and hands them to loadFromString, which resets every
 * setting, parses, copies the known members and publishes. Because of that reset, nothing from an
 * earlier load survives into a later one, apart from the address override, which publish reapplies
 * each time. The shared pointers refer into this object's strings, so a change to an address must
 * end with publish.
 */
#include "GameConfig.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Constants.h"
#include "engine/base/Log.h"

namespace {

// Ties a JSON member name to the string field it fills, so that one loop can handle all the text
// settings.
struct Member {
    const char* key;
    std::string GameConfig::*field;
};

}  // namespace

const char* const GameConfig::kDefaultPlaceholderEmailDomain = "users.invalid";
const size_t GameConfig::kDefaultMaxAnswerBytes = 4 * 1024 * 1024;

GameConfig* GameConfig::getInstance() {
    // Never deleted, so pointers handed out by publish don't dangle through static destruction at
    // exit.
    static GameConfig* instance = new GameConfig();
    return instance;
}

GameConfig::GameConfig() { resetToDefaults(); }

// Leaves _apiBaseUrlOverride alone: the publish at the end puts an override straight back into the
// cleared _apiBaseUrl.
void GameConfig::resetToDefaults() {
    _loaded = false;
    _apiBaseUrl.clear();
    _termsUrl.clear();
    _storeSecret.clear();
    _storeGameKey.clear();
    _storeEnvironmentKey.clear();
    _resultSigningSecret.clear();
    _placeholderEmailDomain = kDefaultPlaceholderEmailDomain;
    _adBannerUnitId.clear();
    _adFullScreenUnitId.clear();
    _facebookPictureHost.clear();
    _imagePickerCommand.clear();
    _encryptionKey.clear();
    _maxAnswerBytes = kDefaultMaxAnswerBytes;
    publish();
}

bool GameConfig::loadFromFile(const std::string& path) {
    if (path.empty()) {
        resetToDefaults();
        engine::log("settings: no settings file named; using safe defaults (no secrets, no back end)");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        resetToDefaults();
        engine::log("settings: cannot read \"%s\"; using safe defaults (no secrets, no back end)", path.c_str());
        return false;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser reports as an error, so it ends in the
    // defaults too.
    text << in.rdbuf();
    return loadFromString(text.str(), path);
}

bool GameConfig::loadFromString(const std::string& json, const std::string& origin) {
    resetToDefaults();
    rapidjson::Document document;
    // The iterative parser keeps its state on the heap, so deeply nested input can't exhaust the
    // call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        if (document.HasParseError()) {
            engine::log("settings: \"%s\" is not valid JSON (%s at offset %zu); using safe defaults", origin.c_str(),
                        rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        } else {
            engine::log("settings: \"%s\" is not a JSON object; using safe defaults", origin.c_str());
        }
        publish();
        return false;
    }
    // Members are matched by name; a member that is not a text keeps its default.
    static const Member kMembers[] = {
        {"apiBaseUrl", &GameConfig::_apiBaseUrl},
        {"termsUrl", &GameConfig::_termsUrl},
        {"storeSecret", &GameConfig::_storeSecret},
        {"storeGameKey", &GameConfig::_storeGameKey},
        {"storeEnvironmentKey", &GameConfig::_storeEnvironmentKey},
        {"resultSigningSecret", &GameConfig::_resultSigningSecret},
        {"placeholderEmailDomain", &GameConfig::_placeholderEmailDomain},
        {"adBannerUnitId", &GameConfig::_adBannerUnitId},
        {"adFullScreenUnitId", &GameConfig::_adFullScreenUnitId},
        {"facebookPictureHost", &GameConfig::_facebookPictureHost},
        {"imagePickerCommand", &GameConfig::_imagePickerCommand},
        {"encryptionKey", &GameConfig::_encryptionKey},
    };
    for (const Member& member : kMembers) {
        auto found = document.FindMember(member.key);
        if (found == document.MemberEnd()) continue;
        if (!found->value.IsString()) {
            engine::log("settings: \"%s\" in \"%s\" is not a text; its default is used", member.key, origin.c_str());
            continue;
        }
        this->*member.field = std::string(found->value.GetString(), found->value.GetStringLength());
    }
    auto cap = document.FindMember("maxAnswerBytes");
    if (cap != document.MemberEnd()) {
        // IsUint64 rejects negative numbers and anything written with a fraction: 4194304 is
        // accepted, 4194304.0 is not.
        if (cap->value.IsUint64() && cap->value.GetUint64() > 0) {
            _maxAnswerBytes = static_cast<size_t>(cap->value.GetUint64());
        } else {
            engine::log("settings: \"maxAnswerBytes\" in \"%s\" is not a whole number above 0; its default is used",
                        origin.c_str());
        }
    }
    // An explicit "" in the file has overwritten the default by now, so it is put back.
    if (_placeholderEmailDomain.empty()) _placeholderEmailDomain = kDefaultPlaceholderEmailDomain;
    // Trailing slashes would double the "/" of every request path.
    while (!_apiBaseUrl.empty() && _apiBaseUrl.back() == '/') _apiBaseUrl.pop_back();
    _loaded = true;
    publish();
    engine::log("settings: read \"%s\"", origin.c_str());
    return true;
}

void GameConfig::setApiBaseUrlOverride(const std::string& url) {
    _apiBaseUrlOverride = url;
    if (!url.empty()) _apiBaseUrl = url;
    publish();
}

void GameConfig::publish() {
    if (!_apiBaseUrlOverride.empty()) _apiBaseUrl = _apiBaseUrlOverride;
    while (!_apiBaseUrl.empty() && _apiBaseUrl.back() == '/') _apiBaseUrl.pop_back();
    // Assigning to or trimming a string can move or change its buffer, so these pointers are taken
    // last.
    kBaseApiUrl = _apiBaseUrl.c_str();
    kTermsUrl = _termsUrl.c_str();
    kPrivacyUrl = _termsUrl.c_str();
}
