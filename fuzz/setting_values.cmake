# fuzz_setting_values: the conversions of setting values (hexadecimal, scan modes, action names,
# USB id texts, the manager's profile texts).
#   fuzz_setting_values -max_total_time=60 CORPUS_DIR
kolm_fuzz_target(NAME fuzz_setting_values SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_setting_values.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/src/manager
  LIBS kolm_middleware_device kolm_manager_data kolm_platform)
