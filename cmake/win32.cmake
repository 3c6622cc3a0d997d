# Windows configuration: the two programs, statically linked, and their Windows-side tests under Wine.
set(WIN32_LIBS opengl32 glu32 gdi32 ole32 oleaut32 uuid shell32 comctl32 winmm user32 kernel32)
set(STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
# The picture store alone is 400,000,000 bytes: a 32-bit process may use the upper 2 GB of address space.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(LARGE_ADDRESS_AWARE -Wl,--large-address-aware)
  set(PROGRAM_BITS 32)
else()
  set(LARGE_ADDRESS_AWARE "")
  set(PROGRAM_BITS 64)
endif()

add_executable(Varnholt WIN32 ${CMAKE_SOURCE_DIR}/shell/app/win32/entry_point.cpp
                              ${CMAKE_SOURCE_DIR}/shell/app/win32/varnholt.rc)
target_link_libraries(Varnholt PRIVATE varnholt_shell ${WIN32_LIBS})
# The picture store alone is 400,000,000 bytes: let the process use the upper 2 GB of address space.
target_link_options(Varnholt PRIVATE ${STATIC_RUNTIME} -mwindows ${LARGE_ADDRESS_AWARE})
set_target_properties(Varnholt PROPERTIES OUTPUT_NAME Varnholt)

add_executable(kelvo WIN32 ${CMAKE_SOURCE_DIR}/player/win32/entry_point.cpp
                           ${CMAKE_SOURCE_DIR}/player/win32/kelvo.rc)
target_link_libraries(kelvo PRIVATE kelvo_player ${WIN32_LIBS})
target_compile_options(kelvo PRIVATE -municode)
target_compile_definitions(kelvo_player PUBLIC UNICODE _UNICODE)
target_link_options(kelvo PRIVATE ${STATIC_RUNTIME} -municode -mwindows)
include(${CMAKE_SOURCE_DIR}/cmake/release_resources.cmake)

# GoogleTest built from the distribution's sources with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

set(WINE_EXEC ${CMAKE_SOURCE_DIR}/tests/bench/wine-exec)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_EXEC})

# The clips of the Windows-side video tests, made with ffmpeg (tests/pictures/make_video_fixtures.sh).
set(video_fixtures ${CMAKE_BINARY_DIR}/generated/video)
if(NOT EXISTS ${video_fixtures}/clip.avi OR ${CMAKE_SOURCE_DIR}/tests/pictures/make_video_fixtures.sh IS_NEWER_THAN ${video_fixtures}/clip.avi)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tests/pictures/make_video_fixtures.sh ${video_fixtures}
                  RESULT_VARIABLE video_fixtures_made)
  if(NOT video_fixtures_made EQUAL 0)
    message(FATAL_ERROR "the video fixtures could not be made (ffmpeg: make deps)")
  endif()
endif()

# Windows-side tests: tests/<subsystem>/win32/*.cpp, one console program per subsystem, run under Wine.
foreach(sub app display render library pictures thumbnails player unicode)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/win32/*.cpp)
  if(tests)
    # The rooms whose tests decode pictures or browse folders initialise COM once, as the entry point does.
    if(sub MATCHES "^(library|pictures|thumbnails)$")
      list(APPEND tests ${CMAKE_SOURCE_DIR}/tests/support/win32/com_environment.cpp)
    endif()
    add_executable(wintest_${sub} ${tests} ${CMAKE_SOURCE_DIR}/tests/support/win32/utf8_manifest.rc)
    if(sub STREQUAL "player")
      target_link_libraries(wintest_${sub} PRIVATE kelvo_player gtest_main gtest ${WIN32_LIBS})
    elseif(sub STREQUAL "unicode")
      # Both sides of the player's command line: the shell builds it, the player reads it back.
      target_link_libraries(wintest_${sub} PRIVATE varnholt_shell kelvo_player gtest_main gtest ${WIN32_LIBS})
    else()
      target_link_libraries(wintest_${sub} PRIVATE varnholt_shell gtest_main gtest ${WIN32_LIBS})
    endif()
    target_include_directories(wintest_${sub} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_options(wintest_${sub} PRIVATE ${STATIC_RUNTIME} ${LARGE_ADDRESS_AWARE})
    target_compile_definitions(wintest_${sub} PRIVATE VARNHOLT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set(environment "VARNHOLT_BUILD_DIR=${CMAKE_BINARY_DIR};VARNHOLT_PROGRAM_BITS=${PROGRAM_BITS}")
    if(sub STREQUAL "player")
      # Playback runs as a test of its own, so that where it cannot run (Wine's media pipeline under a
      # user-mode emulator) CTest reports it skipped rather than the player's suite passed.
      set(playback HostWindowTest.MediaPlaysToTheEndAndReplaysWithTheLoopFlag)
      add_test(NAME wintest_${sub} COMMAND wintest_${sub} --gtest_filter=-${playback})
      add_test(NAME wintest_${sub}_playback COMMAND wintest_${sub} --gtest_filter=${playback})
      set_tests_properties(wintest_${sub}_playback PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}"
                           SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    else()
      add_test(NAME wintest_${sub} COMMAND wintest_${sub})
    endif()
    set_tests_properties(wintest_${sub} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
  endif()
endforeach()

# End-to-end tests: tests/e2e/test_*.py drive the real programs through the Wine test bench.
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(script ${E2E_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e_${name} COMMAND python3 ${script})
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "VARNHOLT_BUILD_DIR=${CMAKE_BINARY_DIR};VARNHOLT_PROGRAM_BITS=${PROGRAM_BITS};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/bench;PYTHONDONTWRITEBYTECODE=1")
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/win32.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/win32.cmake)
endif()
include(${CMAKE_SOURCE_DIR}/cmake/bench.cmake)
