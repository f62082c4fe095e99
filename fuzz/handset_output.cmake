# fuzz_handset_output: output reports into the virtual handset, every model and display code page.
#   fuzz_handset_output -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_handset_output SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_handset_output.cpp
  LIBS kolm_sim_handset)
