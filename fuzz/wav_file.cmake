# The WAV reader (src/shared), compiled into its fuzzer for coverage.
#   fuzz_wav_file -max_total_time=60 CORPUS_DIR
add_executable(fuzz_wav_file ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wav_file.cpp ${KOLM_SHARED_SOURCES})
target_include_directories(fuzz_wav_file PRIVATE ${KOLM_SHARED_DIR}/include ${KOLM_SHARED_DIR})
target_compile_options(fuzz_wav_file PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_wav_file PRIVATE -fsanitize=fuzzer,address,undefined)
