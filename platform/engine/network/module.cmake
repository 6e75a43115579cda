# The HTTP client runs over libcurl (Debian: libcurl4-openssl-dev).
engine_module(network USES base)
find_package(CURL REQUIRED)
target_link_libraries(engine_network PUBLIC CURL::libcurl)
