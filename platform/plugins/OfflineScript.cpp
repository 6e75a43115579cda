/*
 * Stores canned answers for the ads and Facebook plug-ins and builds them from JSON. parseJson
 * checks the top level and gives the two sections to parseAds and parseFacebook, which validate
 * the rules and store them through the same public setters that code can call directly. Lookups
 * try the exact key first and then a wildcard key. A malformed rule stops the parsing with false
 * and a reason, while members with unknown names are ignored.
 */
#include "plugins/OfflineScript.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace plugin {

namespace {

bool isAdsCall(const std::string& call) {
    return call == OfflineScript::kCallShow || call == OfflineScript::kCallPreload || call == OfflineScript::kCallHide;
}

// Reads an optional text member; false when it is present but not a text.
bool readString(const rapidjson::Value& object, const char* name, std::string& out, std::string& error) {
    auto member = object.FindMember(name);
    // Leaves out as it was, so the value the caller put there acts as the default. A rule without
    // "type" keeps "*" this way.
    if (member == object.MemberEnd()) return true;
    if (!member->value.IsString()) {
        error = std::string("\"") + name + "\" must be a text";
        return false;
    }
    // The explicit length keeps text after an embedded null character.
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// Reads an optional integer member; false when it is present but not an int.
bool readInt(const rapidjson::Value& object, const char* name, int& out, std::string& error) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return true;
    // IsInt also refuses 1.0, which is parsed as a double, and 3000000000, which does not fit an
    // int.
    if (!member->value.IsInt()) {
        error = std::string("\"") + name + "\" must be an integer";
        return false;
    }
    out = member->value.GetInt();
    return true;
}

// Adds results to script while it is still checking, so after a failure script holds the rules
// read so far and the caller has to discard it.
bool parseAds(const rapidjson::Value& ads, OfflineScript& script, std::string& error) {
    if (!ads.IsArray()) {
        error = "\"ads\" must be an array";
        return false;
    }
    for (const rapidjson::Value& rule : ads.GetArray()) {
        if (!rule.IsObject()) {
            error = "every \"ads\" rule must be an object";
            return false;
        }
        std::string call;
        std::string type = OfflineScript::kAnyAdType;
        if (!readString(rule, "call", call, error) || !readString(rule, "type", type, error)) return false;
        // Also catches a missing "call", which leaves the text empty.
        if (!isAdsCall(call)) {
            error = "an \"ads\" rule's \"call\" must be \"show\", \"preload\" or \"hide\"";
            return false;
        }
        auto results = rule.FindMember("results");
        if (results == rule.MemberEnd() || !results->value.IsArray()) {
            error = "an \"ads\" rule needs a \"results\" array";
            return false;
        }
        // An empty array is accepted but stores nothing. A "show" rule for type "1" with no
        // results therefore does not silence that type: the lookup finds no entry and falls back
        // to the "*" rule if there is one.
        for (const rapidjson::Value& result : results->value.GetArray()) {
            int code = 0;
            std::string message;
            // The object test has to come first, because HasMember may be used only on an object.
            // Requiring "code" here also keeps the default 0, which means success, from being
            // taken silently.
            if (!result.IsObject() || !result.HasMember("code")) {
                error = "every ads result needs a \"code\"";
                return false;
            }
            if (!readInt(result, "code", code, error) || !readString(result, "message", message, error)) return false;
            // Rules with the same call and type add up, in the order of the text.
            script.addAdsResult(call, type, code, message);
        }
    }
    return true;
}

bool parseFacebook(const rapidjson::Value& facebook, OfflineScript& script, std::string& error) {
    if (!facebook.IsObject()) {
        error = "\"facebook\" must be an object";
        return false;
    }
    auto worker = facebook.FindMember("callbacksOnWorkerThread");
    if (worker != facebook.MemberEnd()) {
        if (!worker->value.IsBool()) {
            error = "\"callbacksOnWorkerThread\" must be true or false";
            return false;
        }
        script.setFacebookCallbacksOnWorkerThread(worker->value.GetBool());
    }
    auto login = facebook.FindMember("login");
    if (login != facebook.MemberEnd()) {
        const rapidjson::Value& rule = login->value;
        OfflineScript::FacebookLogin answer;
        // "code" is the one required member; the others keep the defaults of FacebookLogin, such
        // as a delay of 0.
        if (!rule.IsObject() || !rule.HasMember("code")) {
            error = "\"login\" must be an object with a \"code\"";
            return false;
        }
        if (!readInt(rule, "code", answer.code, error) || !readString(rule, "message", answer.message, error) ||
            !readString(rule, "userId", answer.userId, error) ||
            !readString(rule, "accessToken", answer.accessToken, error)) {
            return false;
        }
        auto delay = rule.FindMember("userIdDelay");
        if (delay != rule.MemberEnd()) {
            // GetDouble is valid only for a number, so the type test comes first. An integer such
            // as 2 is accepted too.
            if (!delay->value.IsNumber() || delay->value.GetDouble() < 0.0) {
                error = "\"userIdDelay\" must be a number of seconds >= 0";
                return false;
            }
            answer.userIdDelay = static_cast<float>(delay->value.GetDouble());
        }
        script.setFacebookLogin(answer);
    }
    auto graph = facebook.FindMember("graph");
    if (graph != facebook.MemberEnd()) {
        if (!graph->value.IsArray()) {
            error = "\"graph\" must be an array";
            return false;
        }
        for (const rapidjson::Value& rule : graph->value.GetArray()) {
            std::string path;
            // Stays in force when the rule names no method, making it a fallback for the path.
            int method = OfflineScript::kAnyMethod;
            OfflineScript::GraphAnswer answer;
            if (!rule.IsObject() || !readString(rule, "path", path, error) || path.empty()) {
                // readString may already have given the more exact reason that "path" is not a
                // text, and that one is kept. This relies on error being empty when parsing
                // starts.
                if (error.empty()) error = "every \"graph\" rule needs a \"path\"";
                return false;
            }
            if (!readInt(rule, "method", method, error) || !readInt(rule, "code", answer.code, error)) return false;
            auto json = rule.FindMember("json");
            if (json != rule.MemberEnd()) {
                // A text is taken as it stands, without a check that it is JSON itself. Any other
                // value is written back in compact form, so {"id": "1000"} becomes {"id":"1000"}.
                if (json->value.IsString()) {
                    answer.json.assign(json->value.GetString(), json->value.GetStringLength());
                } else {
                    rapidjson::StringBuffer buffer;
                    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                    json->value.Accept(writer);
                    answer.json = buffer.GetString();
                }
            }
            // A later rule for the same path and method replaces the earlier one, unlike ads
            // results, which are appended.
            script.setGraphAnswer(path, method, answer);
        }
    }
    return true;
}

}  // namespace

const char* const OfflineScript::kCallShow = "show";
const char* const OfflineScript::kCallPreload = "preload";
const char* const OfflineScript::kCallHide = "hide";
const char* const OfflineScript::kAnyAdType = "*";

void OfflineScript::addAdsResult(const std::string& call, const std::string& adType, int code,
                                 const std::string& message) {
    // The first result for a key creates its list.
    _adsResults[{call, adType}].push_back(AdsResult{code, message});
}

std::vector<OfflineScript::AdsResult> OfflineScript::getAdsResults(const std::string& call,
                                                                   const std::string& adType) const {
    auto exact = _adsResults.find({call, adType});
    // The exact list replaces the wildcard list and is not merged with it: with two results for
    // "1" and one for "*", type "1" gets its two and type "2" gets the one.
    if (exact != _adsResults.end()) return exact->second;
    auto any = _adsResults.find({call, kAnyAdType});
    return any != _adsResults.end() ? any->second : std::vector<AdsResult>{};
}

void OfflineScript::setGraphAnswer(const std::string& path, int method, const GraphAnswer& answer) {
    _graphAnswers[{path, method}] = answer;
}

std::optional<OfflineScript::GraphAnswer> OfflineScript::getGraphAnswer(const std::string& path, int method) const {
    // The path is compared as a whole, so a rule for "/me" does not answer "/me?fields=id".
    auto exact = _graphAnswers.find({path, method});
    if (exact != _graphAnswers.end()) return exact->second;
    auto any = _graphAnswers.find({path, kAnyMethod});
    if (any != _graphAnswers.end()) return any->second;
    return std::nullopt;
}

bool OfflineScript::parseJson(const std::string& text, OfflineScript& script, std::string& error) {
    rapidjson::Document document;
    // The iterative parser keeps its state in an allocated stack instead of recursing, so deeply
    // nested text cannot exhaust the thread's call stack while it is parsed.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError()) {
        error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                " at offset " + std::to_string(document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject()) {
        error = "the script must be a JSON object";
        return false;
    }
    // Rules collect in a separate object that replaces the caller's after both sections have
    // passed, so nothing of an earlier script is mixed in.
    OfflineScript parsed;
    // Needed by the "graph" check, which would otherwise take a leftover text for its own reason.
    error.clear();
    auto ads = document.FindMember("ads");
    // Both sections are optional: {} succeeds and gives an empty script.
    if (ads != document.MemberEnd() && !parseAds(ads->value, parsed, error)) return false;
    auto facebook = document.FindMember("facebook");
    if (facebook != document.MemberEnd() && !parseFacebook(facebook->value, parsed, error)) return false;
    script = std::move(parsed);
    return true;
}

}  // namespace plugin
