# The proxy of the package download: the user's Internet settings and
# configuration scripts through WinHTTP, handed to libcurl.
target_sources(parlomind_core PRIVATE proxy_options.cpp proxy_resolver.cpp proxy_route.cpp)
target_link_libraries(parlomind_core PUBLIC delay::winhttp)
