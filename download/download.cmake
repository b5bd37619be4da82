target_sources(parlomind_core PRIVATE
  cng_hash.cpp curl_client.cpp curl_downloader.cpp curl_handle.cpp digest.cpp downloader_factory.cpp
  mt_curl_downloader.cpp offline_package.cpp package_check.cpp package_gate.cpp package_signature.cpp publisher_pin.cpp transfer_options.cpp
  urlmon_library.cpp win_downloader.cpp worker_slot.cpp)
# The publisher pin arrives as a header generated at configure time
# (cmake/PackageSigning.cmake); WinVerifyTrust checks the signature.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/publisher_pin.cpp TARGET_DIRECTORY parlomind_core PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated
  OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/publisher_pin_value.h)
target_link_libraries(parlomind_core PUBLIC delay::wintrust)
