# Native configuration: unit tests of the portable code against the fake platform.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

if(VARNHOLT_SANITIZE)
  foreach(t varnholt_shell kelvo_player)
    target_compile_options(${t} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${t} PUBLIC -fsanitize=address,undefined)
  endforeach()
endif()
if(VARNHOLT_TSAN)
  foreach(t varnholt_shell kelvo_player)
    target_compile_options(${t} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${t} PUBLIC -fsanitize=thread)
  endforeach()
endif()

file(GLOB TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT})
target_link_libraries(test_support PUBLIC varnholt_shell GTest::gtest)
target_compile_definitions(test_support PUBLIC VARNHOLT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# Every test has a time-out of its own, so that one that hangs (a join that never returns, a wait for a
# condition that never comes) fails under its own name instead of holding up the run. The slowest test takes
# about 5 s alone; beside builds, fuzzers and Wine runs it took 55 s under AddressSanitizer and more than
# 180 s under ThreadSanitizer, so the bounds are wide.
if(VARNHOLT_SANITIZE OR VARNHOLT_TSAN)
  set(VARNHOLT_NATIVE_TEST_TIMEOUT 900)
else()
  set(VARNHOLT_NATIVE_TEST_TIMEOUT 300)
endif()

# One test program per subsystem folder under tests/.
foreach(sub app display render library pictures thumbnails player common)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
  if(tests)
    add_executable(test_${sub} ${tests})
    if(sub STREQUAL "player")
      target_link_libraries(test_${sub} PRIVATE kelvo_player test_support GTest::gtest_main Threads::Threads)
    else()
      target_link_libraries(test_${sub} PRIVATE test_support GTest::gtest_main Threads::Threads)
    endif()
    gtest_discover_tests(test_${sub} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 30
                         PROPERTIES TIMEOUT ${VARNHOLT_NATIVE_TEST_TIMEOUT})
  endif()
endforeach()

add_test(NAME platform_headers_stay_in_win32
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-platform-headers.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(platform_headers_stay_in_win32 PROPERTIES TIMEOUT ${VARNHOLT_NATIVE_TEST_TIMEOUT})

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/native.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/native.cmake)
endif()
include(${CMAKE_SOURCE_DIR}/cmake/bench.cmake)
