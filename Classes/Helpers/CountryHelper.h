#pragma once

#include <string>

#include "engine/base/Value.h"

/// The process-wide country list read from "images/ui/flags/flags.json" on first use: it
/// turns the back end's numeric country code ("826") into the two-letter code ("GB") that
/// names a flag picture. Created on first use, never destroyed. Main thread only.
class CountryHelper {
public:
    /// The list, filled from the file on the first call.
    static CountryHelper* getInstance();

    /// Reads the flag list again. Each object with text members "name", "alpha-2" and
    /// "country-code" is filed under its code (a later one replaces an earlier one); other
    /// elements are skipped. A missing or malformed file leaves the list empty.
    void initCountries();

    /// The two-letter code stored under `countryCode`; "" when the code is unknown or its
    /// two-letter code is empty.
    std::string getCountryInitials(const std::string& countryCode) const;

    CountryHelper(const CountryHelper&) = delete;
    CountryHelper& operator=(const CountryHelper&) = delete;

private:
    CountryHelper() = default;

    /// "country-code" → {"name", "initials", "code"}.
    engine::ValueMap _countries;
};
