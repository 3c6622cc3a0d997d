# libwebp (with its demux library) and libheif (with libde265 and dav1d): the WebP codec and the codec of the HEIF
# family of the picture store and the grid (shell/pictures/webp_codec.cpp, heif_codec.cpp).
#   win32  - the static libraries that scripts/build-libwebp.sh and build-libheif.sh (which builds libde265 and
#            dav1d first) built from Debian's sources with mingw-w64 (make deps), kept outside the tree and linked
#            into the programs, so they still need no DLL of ours.
#   native - Debian's libwebp-dev and libheif-dev of the pinned versions, for the tests, benchmarks and fuzz
#            targets.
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
  # The video kind's Media Foundation GUIDs (a static library of constants: the DLLs themselves are loaded on
  # first use, shell/pictures/win32/media_foundation_win32.cpp, so the programs import nothing more).
  target_link_libraries(varnholt_shell PUBLIC mfuuid)
  set(heif_libraries "")
  foreach(heif_part libheif:heif libde265:de265 dav1d:dav1d)
    string(REPLACE ":" ";" heif_part ${heif_part})
    list(GET heif_part 0 heif_script)
    list(GET heif_part 1 heif_library)
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-${heif_script}.sh --prefix ${webp_arch}
                    OUTPUT_VARIABLE heif_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS ${heif_prefix}/.complete)
      message(FATAL_ERROR "${heif_script} for ${webp_arch} is not built yet (${heif_prefix}): run make deps")
    endif()
    add_library(heif_${heif_library} STATIC IMPORTED)
    set_target_properties(heif_${heif_library} PROPERTIES IMPORTED_LOCATION ${heif_prefix}/lib/lib${heif_library}.a
                                                          INTERFACE_INCLUDE_DIRECTORIES ${heif_prefix}/include)
    list(APPEND heif_libraries heif_${heif_library})
  endforeach()
  # libheif first: the linker takes from the decoders what it asks for.
  target_link_libraries(varnholt_shell PUBLIC ${heif_libraries})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
  pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif=1.15.1)
  # libde265 named too: the codec drives it itself for HEVC (shell/pictures/heif_hevc_decoder.cpp).
  pkg_check_modules(DE265 REQUIRED IMPORTED_TARGET libde265=1.0.11)
  target_link_libraries(varnholt_shell PUBLIC PkgConfig::WEBP PkgConfig::HEIF PkgConfig::DE265)
endif()

# LibRaw: the camera RAW codec (shell/pictures/raw_codec.cpp), used under its CDDL-1.0 terms.
#   win32  - the static library scripts/build-libraw.sh built from Debian's source with mingw-w64 (make deps);
#            its byte-order helpers come from Winsock (ws2_32, one of Windows' own DLLs).
#   native - Debian's libraw-dev of the pinned version (its thread-safe libraw_r). Debian builds it with OpenMP
#            for its post-processing loops, which the programs' LibRaw leaves out; OpenMP's runtime is not
#            built with ThreadSanitizer, whose run reports the runtime's own locks as races, so the tsan test
#            preset runs OpenMP on one thread (OMP_NUM_THREADS=1 in CMakePresets.json).
# LibRaw's headers hold throw expressions (it throws and catches inside itself), so the one file that includes
# them is compiled with exceptions on.
set_source_files_properties(${CMAKE_SOURCE_DIR}/shell/pictures/raw_codec.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)
if(VARNHOLT_TARGET STREQUAL "win32")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-libraw.sh --prefix ${webp_arch}
                  OUTPUT_VARIABLE raw_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS ${raw_prefix}/.complete)
    message(FATAL_ERROR "LibRaw for ${webp_arch} is not built yet (${raw_prefix}): run make deps")
  endif()
  add_library(libraw_static STATIC IMPORTED)
  set_target_properties(libraw_static PROPERTIES IMPORTED_LOCATION ${raw_prefix}/lib/libraw.a
                                                 INTERFACE_INCLUDE_DIRECTORIES ${raw_prefix}/include
                                                 INTERFACE_COMPILE_DEFINITIONS LIBRAW_NODLL
                                                 INTERFACE_LINK_LIBRARIES ws2_32)
  target_link_libraries(varnholt_shell PUBLIC libraw_static)
else()
  pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
  target_link_libraries(varnholt_shell PUBLIC PkgConfig::LIBRAW)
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

# The default CMYK profile (scripts/build-cmyk-profile.sh, made by make deps from Fogra's FOGRA39L measurements
# in Debian's icc-profiles-free), compiled into the programs as bytes: shell/pictures/default_cmyk_profile.cpp.
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-cmyk-profile.sh --prefix
                OUTPUT_VARIABLE cmyk_profile_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cmyk_profile ${cmyk_profile_prefix}/fogra39l.icc)
if(NOT EXISTS ${cmyk_profile_prefix}/.complete)
  message(FATAL_ERROR "the default CMYK profile is not made yet (${cmyk_profile_prefix}): run make deps")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cmyk_profile})
file(READ ${cmyk_profile} cmyk_profile_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," cmyk_profile_bytes "${cmyk_profile_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       cmyk_profile_bytes "${cmyk_profile_bytes}")
file(WRITE ${CMAKE_BINARY_DIR}/generated/cmyk_profile_bytes.h.new
     "// Made from ${cmyk_profile} when the build is configured; not edited by hand.\n#pragma once\n"
     "#include <cstdint>\n\ninline constexpr uint8_t DefaultCmykProfileBytes[] = {\n${cmyk_profile_bytes}};\n")
configure_file(${CMAKE_BINARY_DIR}/generated/cmyk_profile_bytes.h.new
               ${CMAKE_BINARY_DIR}/generated/cmyk_profile_bytes.h COPYONLY)
