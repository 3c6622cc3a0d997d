# CTest properties of the Windows-side and end-to-end tests (included by cmake/win32.cmake).
#
# Every Wine run gets its own Xvfb and prefix from the bench (tests/bench/winebench.py), so the tests may
# run side by side. Time-outs are generous: where the kernel runs no 32-bit programs, the 32-bit Wine loader
# runs through qemu-user and a Wine process needs about a minute just to start, and the first run of all
# builds the bench's base prefix (several minutes), which the others wait for under a lock. Inside a
# Windows-side program each test has a time-out of its own (tests/bench/wine_exec.py), which names the test
# that hangs; an end-to-end script is one test here.
get_property(varnholt_tests DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
foreach(t ${varnholt_tests})
  if(t MATCHES "^(wintest_|e2e_)")
    if(PROGRAM_BITS EQUAL 64)
      set_tests_properties(${t} PROPERTIES TIMEOUT 900)
    else()
      set_tests_properties(${t} PROPERTIES TIMEOUT 3600)
    endif()
  endif()
endforeach()

# Exit code 77: an end-to-end script that cannot run meaningfully here (tests/e2e/test_spine.py), or a
# Windows-side program whose every attempt fell into the emulator's fault loop, each time at a different
# place (tests/bench/wine_exec.py; the same place every time fails as the program's own crash).
foreach(t ${varnholt_tests})
  if(t MATCHES "^(wintest_|e2e_)")
    set_tests_properties(${t} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endforeach()

# Every Wine run has its own display and prefix, so the Windows-side and end-to-end tests run side by side;
# their waits are for conditions on the screen or in the shell, with deadlines, never for a fixed time, and
# their verdicts are orders of events (on the screen, in the shell's trace), never durations.
