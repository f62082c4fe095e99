# fuzz_command_lines: arguments for every program's command line, and the quoting of child starts.
#   fuzz_command_lines -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_command_lines
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_command_lines.cpp ${PROJECT_SOURCE_DIR}/src/sim/handset/app/sim_options.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/src/sim/handset ${PROJECT_SOURCE_DIR}/src/manager
  LIBS kolm_middleware_core kolm_manager_app kolm_sim_skype kolm_sim_handset)
