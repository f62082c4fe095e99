# The WAV reader (src/shared).
#   fuzz_wav_file -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_wav_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wav_file.cpp
  INCLUDES ${KOLM_SHARED_DIR} LIBS kolm_shared)
