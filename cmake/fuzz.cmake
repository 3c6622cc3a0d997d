# Fuzz configuration: libFuzzer targets under fuzz/*.cpp, built with clang against the portable code and the
# native fakes, with AddressSanitizer and UndefinedBehaviorSanitizer (VARNHOLT_SANITIZE, set by the preset).
# Each file fuzz/fuzz_<name>.cpp becomes the program fuzz_<name>; the target `fuzzers` builds them all.
# scripts/fuzz.sh runs them (make fuzz, and the short smoke runs of make test).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): use the fuzz preset")
endif()

# Coverage instrumentation for the code under test, so the fuzzer sees which branches an input reached.
foreach(lib varnholt_shell kelvo_player)
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()

add_custom_target(fuzzers)
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
foreach(source ${FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} EXCLUDE_FROM_ALL ${source})
  # Both libraries for every target: the round trip needs the shell's builders and the player's parser.
  target_link_libraries(${name} PRIVATE varnholt_shell kelvo_player)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endforeach()
