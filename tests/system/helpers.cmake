# Helpers of several system tests and benchmarks, compiled once: a program talked to through its
# standard streams, and a PulseAudio server of the test's own.
add_library(kolm_test_peer_process STATIC ${CMAKE_CURRENT_LIST_DIR}/bus/peer_process.cpp)
target_include_directories(kolm_test_peer_process PUBLIC ${CMAKE_CURRENT_LIST_DIR}/bus)
add_library(kolm_test_sound_server STATIC ${CMAKE_CURRENT_LIST_DIR}/sound/private_sound_server.cpp)
target_include_directories(kolm_test_sound_server PUBLIC ${CMAKE_CURRENT_LIST_DIR}/sound)
