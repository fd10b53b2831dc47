# One fuzz target per file reader: fuzz/<name>.cpp defines LLVMFuzzerTestOneInput and
# fuzz/corpus/<name>/ holds its seeds. With libFuzzer (clang) the target is a fuzzer;
# otherwise it links a plain main() that replays the files given on its command line,
# and CTest replays the whole corpus when the tests are built.
file(GLOB SLM_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
list(REMOVE_ITEM SLM_FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
foreach(src ${SLM_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(SLM_LIBFUZZER)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(fuzz_${name} PRIVATE slm)
  if(SLM_TESTS AND SLM_LIBFUZZER)
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} -runs=0 ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  elseif(SLM_TESTS)
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
endforeach()
