# The account tests talk to the loopback test back end; the signature check there uses
# OpenSSL's SHA-1, independent of the game's own digest.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
