# fuzz_input_decoder: arbitrary bytes as a stream of handset input reports, in every scan mode.
#   fuzz_input_decoder -max_total_time=60 CORPUS_DIR
get_target_property(KOLM_MIDDLEWARE_DIR kolm_middleware_device SOURCE_DIR)

add_executable(fuzz_input_decoder fuzz_input_decoder.cpp ${KOLM_MIDDLEWARE_DIR}/device/phone_input_decoder.cpp)
target_include_directories(fuzz_input_decoder PRIVATE ${KOLM_MIDDLEWARE_DIR})
# Only the platform's headers are used (the event loop contract).
target_link_libraries(fuzz_input_decoder PRIVATE kolm_platform)
target_compile_options(fuzz_input_decoder PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_input_decoder PRIVATE -fsanitize=fuzzer,address,undefined)
