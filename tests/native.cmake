# Native-side tests that are not GoogleTest programs (included by cmake/native.cmake).

# The README's key tables cover every key and status-bar label the shell handles.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME docs_readme_keys
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/test_readme_keys.py)
set_tests_properties(docs_readme_keys PROPERTIES TIMEOUT ${VARNHOLT_NATIVE_TEST_TIMEOUT})
