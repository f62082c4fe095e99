# fuzz_wave_source: a WAV file a user chose to play in the manager (the canonical reader and the
# conversion of other PCM files into it).
#   fuzz_wave_source -max_len=16384 -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_wave_source SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wave_source.cpp
  LIBS kolm_manager_audio)
