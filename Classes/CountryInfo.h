#pragma once

#include <string>
#include <utility>

/// One country of the flag list, as the registration screen offers it: its display name,
/// its two-letter code (which names the flag picture) and its numeric country code as text
/// (what goes into the account records' `country`). A plain value, empty by default.
struct CountryInfo {
    std::string name;
    std::string alpha2;
    std::string countryCode;

    CountryInfo() = default;
    CountryInfo(std::string countryName, std::string twoLetterCode, std::string numericCode)
        : name(std::move(countryName)), alpha2(std::move(twoLetterCode)), countryCode(std::move(numericCode)) {}
};
