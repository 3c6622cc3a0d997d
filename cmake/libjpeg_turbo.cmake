# libjpeg-turbo, the JPEG decoder of the picture store and the grid (through shell/pictures/jpeg_turbo_decoder).
#   win32  - the static library that scripts/build-libjpeg-turbo.sh built from Debian's source with mingw-w64
#            (make deps), kept outside the tree: linked into the programs, so they still need no DLL of ours
#   native - Debian's libjpeg62-turbo-dev of the same version, for the tests, benchmarks and fuzz targets
if(VARNHOLT_TARGET STREQUAL "win32")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(jpeg_arch i686)
  else()
    set(jpeg_arch x86_64)
  endif()
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-libjpeg-turbo.sh --prefix ${jpeg_arch}
                  OUTPUT_VARIABLE jpeg_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS ${jpeg_prefix}/lib/libjpeg.a)
    message(FATAL_ERROR "libjpeg-turbo for ${jpeg_arch} is not built yet (${jpeg_prefix}): run make deps")
  endif()
  add_library(jpeg_turbo STATIC IMPORTED)
  set_target_properties(jpeg_turbo PROPERTIES IMPORTED_LOCATION ${jpeg_prefix}/lib/libjpeg.a
                                              INTERFACE_INCLUDE_DIRECTORIES ${jpeg_prefix}/include)
else()
  find_package(JPEG REQUIRED)
  add_library(jpeg_turbo INTERFACE)
  target_link_libraries(jpeg_turbo INTERFACE JPEG::JPEG)
endif()
target_link_libraries(varnholt_shell PUBLIC jpeg_turbo)
