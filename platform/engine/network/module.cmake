# The HTTP client runs over libcurl (Debian: libcurl4-openssl-dev).
find_package(CURL REQUIRED)
target_link_libraries(engine PUBLIC CURL::libcurl)
