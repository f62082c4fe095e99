# kolm_unit_test(NAME name SOURCES ... LIBS ...): a GoogleTest binary whose cases CTest lists one
# by one.
function(kolm_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${T_NAME}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit)
endfunction()

# kolm_system_test(NAME name COMMAND ...): runs COMMAND on a private session bus of its own
# (dbus-run-session starts and ends a dbus-daemon just for it), never the machine's bus.
function(kolm_system_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${T_NAME} COMMAND dbus-run-session -- ${T_COMMAND})
  # No test reaches the machine's own sound server: those that need one start their own.
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS system
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PULSE_SERVER=unix:/nonexistent/kolm-tests-start-their-own")
endfunction()

# kolm_folder_library(NAME name SOURCE_DIR dir INCLUDE_DIRS ... LIBS ...): a static library of every
# .cpp file in `dir` (an interface library while the folder has none yet).
function(kolm_folder_library)
  cmake_parse_arguments(L "" "NAME;SOURCE_DIR" "INCLUDE_DIRS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${L_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    target_include_directories(${L_NAME} PUBLIC ${L_INCLUDE_DIRS})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${L_INCLUDE_DIRS})
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
  endif()
endfunction()
