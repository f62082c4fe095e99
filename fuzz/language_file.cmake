# fuzz_language_file: the bytes of one of the manager's language files.
#   fuzz_language_file -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_language_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_language_file.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/src/manager LIBS kolm_manager_app)
