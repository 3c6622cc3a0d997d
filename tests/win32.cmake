# CTest properties of the Windows-side and end-to-end tests (included by cmake/win32.cmake).
#
# Every Wine run gets its own Xvfb and prefix from the bench (tests/bench/winebench.py), so the tests may
# run side by side. Time-outs are generous: where the kernel runs no 32-bit programs, the 32-bit Wine loader
# runs through qemu-user and a Wine process needs about a minute just to start, and the first run of all
# builds the bench's base prefix (several minutes), which the others wait for under a lock.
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
# Windows-side program whose every attempt fell into the emulator's fault loop (tests/bench/wine_exec.py).
foreach(t ${varnholt_tests})
  if(t MATCHES "^(wintest_|e2e_)")
    set_tests_properties(${t} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endforeach()

# The end-to-end tests drive real programs whose frames, clicks and key presses are timed against the
# screen; run beside other Wine runs they compete for the processors and their waits turn into flakes (a
# page of pictures now decodes on several workers, and the journey's "a press not answered within 2 s was
# not taken" then fails). So every Wine run takes its turn: one at a time they stay fast (well under a
# minute each).
foreach(t ${varnholt_tests})
  if(t MATCHES "^(wintest_|e2e_)")
    set_tests_properties(${t} PROPERTIES RESOURCE_LOCK wine_runs)
  endif()
endforeach()
