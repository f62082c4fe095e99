# The HID report descriptor parser (platform/common), compiled into its fuzzer for coverage.
#   fuzz_hid_descriptor -max_total_time=60 CORPUS_DIR
add_executable(fuzz_hid_descriptor ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_hid_descriptor.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/common/hid_report_descriptor.cpp)
target_include_directories(fuzz_hid_descriptor PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/include)
target_compile_options(fuzz_hid_descriptor PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_hid_descriptor PRIVATE -fsanitize=fuzzer,address,undefined)
