# libwebp (with its demux library) and libavif (with dav1d): the WebP and AVIF codecs of the picture store and the
# grid (shell/pictures/webp_codec.cpp, avif_codec.cpp).
#   win32  - libwebp's static libraries that scripts/build-libwebp.sh built from Debian's source with mingw-w64
#            (make deps), kept outside the tree and linked into the programs, so they still need no DLL of ours.
#            No AVIF library is linked: there AVIF goes to the imaging component (where Windows has the AV1
#            extension), and the AVIF codec is left out.
#   native - Debian's libwebp-dev and libavif-dev (with libdav1d) of the pinned versions, for the tests,
#            benchmarks and fuzz targets; the AVIF codec is built.
if(VARNHOLT_TARGET STREQUAL "win32")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(webp_arch i686)
  else()
    set(webp_arch x86_64)
  endif()
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-libwebp.sh --prefix ${webp_arch}
                  OUTPUT_VARIABLE webp_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS ${webp_prefix}/.complete)
    message(FATAL_ERROR "libwebp for ${webp_arch} is not built yet (${webp_prefix}): run make deps")
  endif()
  add_library(webp_decoder STATIC IMPORTED)
  set_target_properties(webp_decoder PROPERTIES IMPORTED_LOCATION ${webp_prefix}/lib/libwebpdecoder.a
                                                INTERFACE_INCLUDE_DIRECTORIES ${webp_prefix}/include)
  add_library(webp_demux STATIC IMPORTED)
  set_target_properties(webp_demux PROPERTIES IMPORTED_LOCATION ${webp_prefix}/lib/libwebpdemux.a
                                              INTERFACE_LINK_LIBRARIES webp_decoder)
  target_link_libraries(varnholt_shell PUBLIC webp_demux webp_decoder)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
  pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET libavif)
  target_link_libraries(varnholt_shell PUBLIC PkgConfig::WEBP PkgConfig::AVIF)
  target_compile_definitions(varnholt_shell PUBLIC VARNHOLT_WITH_AVIF=1)
endif()

# Little CMS: the embedded colour profiles (shell/pictures/colour_transform.cpp).
#   win32  - the static library that scripts/build-lcms2.sh built from Debian's source with mingw-w64 (make deps)
#   native - Debian's liblcms2-dev of the same version
if(VARNHOLT_TARGET STREQUAL "win32")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-lcms2.sh --prefix ${webp_arch}
                  OUTPUT_VARIABLE lcms2_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS ${lcms2_prefix}/.complete)
    message(FATAL_ERROR "Little CMS for ${webp_arch} is not built yet (${lcms2_prefix}): run make deps")
  endif()
  add_library(lcms2 STATIC IMPORTED)
  set_target_properties(lcms2 PROPERTIES IMPORTED_LOCATION ${lcms2_prefix}/lib/liblcms2.a
                                         INTERFACE_INCLUDE_DIRECTORIES ${lcms2_prefix}/include)
  target_link_libraries(varnholt_shell PUBLIC lcms2)
else()
  pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
  target_link_libraries(varnholt_shell PUBLIC PkgConfig::LCMS2)
endif()
