# The digest tests compare with OpenSSL's output; the game itself never links OpenSSL for them.
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
