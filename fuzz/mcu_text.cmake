# fuzz_mcu_text: display texts encoded into the handset's character sets, read back as it reads them.
#   fuzz_mcu_text -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_mcu_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_mcu_text.cpp
  LIBS kolm_middleware_device kolm_sim_handset)
