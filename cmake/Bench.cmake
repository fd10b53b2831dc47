# One benchmark executable per file of bench/.
find_package(benchmark REQUIRED)
file(GLOB SLM_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${SLM_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(bench_${name} ${src})
  target_link_libraries(bench_${name} PRIVATE slm benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE SLM_BINARY_DIR="${CMAKE_BINARY_DIR}")
endforeach()
