# Fuzz configuration: libFuzzer targets under fuzz/*.cpp, built with clang against the portable code and the
# native fakes, with AddressSanitizer and UndefinedBehaviorSanitizer (VARNHOLT_SANITIZE, set by the preset).
# Each file fuzz/fuzz_<name>.cpp becomes the program fuzz_<name>; the target `fuzzers` builds them all.
# scripts/fuzz.sh runs them (make fuzz, and the short smoke runs of make test).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): use the fuzz preset")
endif()

# The libraries the targets drive, instrumented: each is built from Debian's source of its pinned version by its
# script's architecture "fuzz" (scripts/debian-source.sh: the coverage and sanitizer flags of this build), and
# the packaged library's target, which the plain native build links, is pointed at those archives instead.
# The script runs here, at configure time; it returns at once when its folder for these flags is complete.
#   use_instrumented_library(<packaged target> <script under scripts/> <archives under its prefix>
#                            [<another script> <archives under that one's prefix>]...)
# in link order; a library whose archive needs others' (libheif's decoders) names their scripts after it. The
# packaged target must be an INTERFACE library (pkg_check_modules' IMPORTED_TARGET, or a wrapper such as
# jpeg_turbo): its link libraries are replaced and its include folders go first.
find_package(Threads REQUIRED)
function(build_instrumented_library script prefix_variable)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/${script} --prefix fuzz
                  OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Held while building: another worktree's fuzz build configuring at the same time waits, then finds the
  # folder complete, instead of building over it.
  get_filename_component(cache ${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${cache})
  execute_process(COMMAND flock ${prefix}.lock bash ${CMAKE_SOURCE_DIR}/scripts/${script} fuzz RESULT_VARIABLE built)
  if(NOT built EQUAL 0 OR NOT EXISTS ${prefix}/.complete)
    message(FATAL_ERROR "scripts/${script} fuzz did not build the instrumented library (${prefix})")
  endif()
  set(${prefix_variable} ${prefix} PARENT_SCOPE)
endfunction()

function(use_instrumented_library packaged)
  get_target_property(kind ${packaged} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    message(FATAL_ERROR "${packaged} is a ${kind}: link the packaged library through an INTERFACE target")
  endif()
  string(TIMESTAMP started "%s")
  set(archives "")
  set(includes "")
  set(prefixes "")
  foreach(item ${ARGN})
    if(item MATCHES "[.]sh$")
      build_instrumented_library(${item} prefix)
      list(APPEND includes ${prefix}/include)
      list(APPEND prefixes ${prefix})
    elseif(NOT EXISTS ${prefix}/${item})
      message(FATAL_ERROR "${prefix} holds no ${item}")
    else()
      list(APPEND archives ${prefix}/${item})
    endif()
  endforeach()
  get_target_property(packaged_libraries ${packaged} INTERFACE_LINK_LIBRARIES)
  if(packaged_libraries)
    set_property(GLOBAL APPEND PROPERTY VARNHOLT_PACKAGED_REPLACED ${packaged_libraries})
  endif()
  get_target_property(packaged_includes ${packaged} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT packaged_includes)
    set(packaged_includes "")
  endif()
  set_target_properties(${packaged} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${archives};Threads::Threads"
    INTERFACE_INCLUDE_DIRECTORIES "${includes};${packaged_includes}"
    INTERFACE_LINK_DIRECTORIES ""
    INTERFACE_LINK_OPTIONS ""
    INTERFACE_COMPILE_OPTIONS "")
  string(TIMESTAMP finished "%s")
  math(EXPR seconds "${finished} - ${started}")
  string(REPLACE ";" ", " prefixes "${prefixes}")
  message(STATUS "fuzz: ${packaged} -> ${prefixes} (${seconds} s)")
endfunction()

# The comparison the instrumented builds are judged by (the edges a target reaches in the same time with the
# packaged libraries and with these): configure a build folder with -DVARNHOLT_FUZZ_INSTRUMENTED=OFF.
option(VARNHOLT_FUZZ_INSTRUMENTED "The fuzz targets link the libraries they drive instrumented" ON)

# The scripts a library's line names, each built side by side with the others before any line is linked, so
# that a new machine waits for the longest build rather than for all of them in turn. A script another one
# builds first (libheif's builds its decoders) is left to that one; each under its own lock, as below.
function(build_instrumented_libraries_side_by_side)
  set(scripts "")
  set(named "")
  foreach(line ${ARGN})
    separate_arguments(words UNIX_COMMAND "${line}")
    list(FILTER words INCLUDE REGEX "[.]sh$")
    list(GET words 0 first)
    if(NOT first IN_LIST named)
      list(APPEND scripts ${first})
    endif()
    list(APPEND named ${words})
  endforeach()
  set(logs ${CMAKE_BINARY_DIR}/instrumented-libraries)
  file(MAKE_DIRECTORY ${logs})
  string(TIMESTAMP started "%s")
  execute_process(COMMAND bash -c [=[
    root=$1 logs=$2
    shift 2
    pids=()
    for script in "$@"; do
      prefix=$(bash "$root/scripts/$script" --prefix fuzz)
      mkdir -p "$(dirname "$prefix")"
      flock "$prefix.lock" bash "$root/scripts/$script" fuzz >"$logs/$script.log" 2>&1 &
      pids+=($!)
    done
    status=0
    for i in "${!pids[@]}"; do
      wait "${pids[$i]}" || { echo "scripts/${@:$((i + 1)):1} fuzz failed" >&2; status=1; }
      cat "$logs/${@:$((i + 1)):1}.log"
    done
    exit $status]=] build-side-by-side ${CMAKE_SOURCE_DIR} ${logs} ${scripts} RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the instrumented libraries did not build (logs in ${logs})")
  endif()
  string(TIMESTAMP finished "%s")
  math(EXPR seconds "${finished} - ${started}")
  message(STATUS "fuzz: the instrumented libraries ready in ${seconds} s")
endfunction()

if(VARNHOLT_FUZZ_INSTRUMENTED)
  set(instrumented_libraries
    "jpeg_turbo build-libjpeg-turbo.sh lib/libjpeg.a"
    "PkgConfig::WEBP build-libwebp.sh lib/libwebpdemux.a lib/libwebpdecoder.a"
    "PkgConfig::LCMS2 build-lcms2.sh lib/liblcms2.a"
    "PkgConfig::LIBRAW build-libraw.sh lib/libraw.a"
    # libheif with the two decoders built into it; our own HEVC decoder (heif_hevc_decoder.cpp) calls
    # libde265 itself, the same instrumented archive.
    "PkgConfig::HEIF build-libheif.sh lib/libheif.a build-libde265.sh lib/libde265.a build-dav1d.sh lib/libdav1d.a"
    "PkgConfig::DE265 build-libde265.sh lib/libde265.a")
  build_instrumented_libraries_side_by_side(${instrumented_libraries})
  foreach(line ${instrumented_libraries})
    separate_arguments(words UNIX_COMMAND "${line}")
    use_instrumented_library(${words})
  endforeach()
endif()

# Another packaged library may name a replaced one among its own links (Debian's libraw_r names liblcms2): that
# would come first on the link line and take the calls of our code, so it is dropped there. The packaged library
# still loads its own copy for its own calls.
get_property(replaced GLOBAL PROPERTY VARNHOLT_PACKAGED_REPLACED)
get_target_property(shell_links varnholt_shell LINK_LIBRARIES)
foreach(link ${shell_links})
  if(TARGET ${link})
    get_target_property(kind ${link} TYPE)
    get_target_property(imported ${link} IMPORTED)
    if(kind STREQUAL "INTERFACE_LIBRARY" AND imported)
      get_target_property(links ${link} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(REMOVE_ITEM links ${replaced})
        set_target_properties(${link} PROPERTIES INTERFACE_LINK_LIBRARIES "${links}")
      endif()
    endif()
  endif()
endforeach()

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
