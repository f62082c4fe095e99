# fuzz_ini_changes: a settings file and a batch of changes to it, the write path both programs use.
#   fuzz_ini_changes -dict=${source}/fuzz/ini.dict -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_ini_changes SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_ini_changes.cpp
  INCLUDES ${KOLM_SHARED_DIR} LIBS kolm_shared)
