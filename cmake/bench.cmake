# Benchmark programs (not tests: they print figures and assert nothing). scripts/bench.sh runs them.
#   native - bench_native: Google Benchmark over the portable frame, grid and preview code, fake platform
#   win32  - varnholt_bench.exe: the shell's own code with a real window, presentation and picture loader
if(VARNHOLT_TARGET STREQUAL "win32")
  file(GLOB BENCH_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/win32/*.cpp)
  if(BENCH_WIN32_SOURCES)
    # A console program, so that its figures reach stdout; it still opens the shell's real window.
    add_executable(varnholt_bench ${BENCH_WIN32_SOURCES})
    target_link_libraries(varnholt_bench PRIVATE varnholt_shell ${WIN32_LIBS})
    target_link_options(varnholt_bench PRIVATE ${STATIC_RUNTIME} ${LARGE_ADDRESS_AWARE})
  endif()
else()
  find_package(benchmark REQUIRED)
  file(GLOB BENCH_NATIVE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/native/*.cpp)
  if(BENCH_NATIVE_SOURCES)
    add_executable(bench_native ${BENCH_NATIVE_SOURCES})
    target_link_libraries(bench_native PRIVATE varnholt_shell benchmark::benchmark Threads::Threads)
  endif()
endif()
