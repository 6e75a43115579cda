/*
 * Loads the country list from a JSON file once and answers lookups from country code to initials.
 * getInstance fills the table when it creates the object, so later lookups only search memory. An
 * unreadable list leaves the table empty, and lookups then return "".
 */
#include "Helpers/CountryHelper.h"

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

const char* const kFlagListFile = "images/ui/flags/flags.json";

}  // namespace

CountryHelper* CountryHelper::getInstance() {
    static CountryHelper* instance = nullptr;
    if (!instance) {
        instance = new CountryHelper();
        instance->initCountries();
    }
    return instance;
}

void CountryHelper::initCountries() {
    _countries.clear();
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(kFlagListFile);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // Empty text counts as a parse error, so it also ends here with no countries.
    if (document.HasParseError() || !document.IsArray()) return;

    size_t skipped = 0;
    for (const auto& entry : document.GetArray()) {
        if (!entry.IsObject()) continue;
        auto name = entry.FindMember("name");
        auto initials = entry.FindMember("alpha-2");
        auto code = entry.FindMember("country-code");
        // The end checks must come first, because an iterator at MemberEnd must not be
        // dereferenced.
        if (name == entry.MemberEnd() || initials == entry.MemberEnd() || code == entry.MemberEnd() ||
            !name->value.IsString() || !initials->value.IsString() || !code->value.IsString()) {
            ++skipped;
            continue;
        }
        engine::ValueMap country;
        country["name"] = engine::Value(std::string(name->value.GetString(), name->value.GetStringLength()));
        country["initials"] = engine::Value(std::string(initials->value.GetString(), initials->value.GetStringLength()));
        // Codes stay text, so leading zeros matter: "004" and "4" are different keys.
        std::string key(code->value.GetString(), code->value.GetStringLength());
        country["code"] = engine::Value(key);
        // When a code occurs twice, the later entry replaces the earlier one.
        _countries[key] = engine::Value(std::move(country));
    }
    if (skipped > 0) engine::log("CountryHelper: %zu countries without text name, alpha-2 or country-code skipped", skipped);
}

std::string CountryHelper::getCountryInitials(const std::string& countryCode) const {
    auto found = _countries.find(countryCode);
    if (found == _countries.end()) return "";
    const engine::ValueMap& country = found->second.asValueMap();
    auto initials = country.find("initials");
    if (initials == country.end()) return "";
    return initials->second.asString();
}
