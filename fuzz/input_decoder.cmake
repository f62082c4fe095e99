# fuzz_input_decoder: arbitrary bytes as a stream of handset input reports, in every scan mode.
#   fuzz_input_decoder -max_total_time=60 CORPUS_DIR
get_target_property(KOLM_MIDDLEWARE_DIR kolm_middleware_device SOURCE_DIR)

# Only the platform's headers are used (the event loop contract).
kolm_fuzz_target(NAME fuzz_input_decoder SOURCES fuzz_input_decoder.cpp
  INCLUDES ${KOLM_MIDDLEWARE_DIR} LIBS kolm_middleware_device kolm_platform)
