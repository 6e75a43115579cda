// The country list read from its file: any bytes give a list whose look-ups answer two-letter
// codes of the file's own entries or "".
#include "FuzzSupport.h"
#include "Helpers/CountryHelper.h"
#include "engine/io/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string folder = fuzz::workDir() + "countries/";
    fuzz::searchFirst(folder);
    fuzz::writeFile(folder + "images/ui/flags/flags.json", data, size);
    CountryHelper* countries = CountryHelper::getInstance();
    countries->initCountries();
    for (const char* code : {"826", "250", "", "0"}) {
        const std::string initials = countries->getCountryInitials(code);
        FUZZ_CHECK(initials.size() <= size);
    }
    return 0;
}
