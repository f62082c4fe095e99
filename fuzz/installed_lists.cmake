# fuzz_installed_lists: the installed country codes and ring-tone order the manager reads.
#   fuzz_installed_lists -max_len=2048 -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_installed_lists SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_installed_lists.cpp
  LIBS kolm_manager_data)
