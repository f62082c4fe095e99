# fuzz_sim_scripts: the simulators' script lines and the stand-in Skype's command grammar.
#   fuzz_sim_scripts -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_sim_scripts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sim_scripts.cpp
  LIBS kolm_sim_skype kolm_sim_handset)
