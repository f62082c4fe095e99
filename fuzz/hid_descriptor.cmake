# The HID report descriptor parser (platform/common), compiled into its fuzzer for coverage.
#   fuzz_hid_descriptor -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_hid_descriptor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_hid_descriptor.cpp LIBS kolm_platform)
