# One test executable per folder of tests/: tests/<subsystem>/*.cpp.
find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB SLM_TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${SLM_TEST_DIRS})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      add_executable(test_${name} ${sources})
      target_link_libraries(test_${name} PRIVATE slm GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(test_${name} PRIVATE SLM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SLM_BINARY_DIR="${CMAKE_BINARY_DIR}")
      gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
    endif()
  endif()
endforeach()

# The real player, run on SDL's dummy drivers.
add_test(NAME e2e_smoke COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/smoke.sh ${SLM_DEMO_DIR})
