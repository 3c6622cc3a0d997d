# What the two programs carry besides their code (included by cmake/win32.cmake): the version from VERSION
# in their version resources and manifests, Varnholt's icon made from its drawing, and links that give the
# same bytes from the same sources (scripts/dist.py packs them into the release archive).
set(VARNHOLT_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(VARNHOLT_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# A manifest names the processor its program is built for.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VARNHOLT_MANIFEST_ARCH x86)
else()
  set(VARNHOLT_MANIFEST_ARCH amd64)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${VARNHOLT_GENERATED}/varnholt_version.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/shell/app/win32/varnholt.manifest.in ${VARNHOLT_GENERATED}/varnholt.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/player/win32/kelvo.manifest.in ${VARNHOLT_GENERATED}/kelvo.manifest @ONLY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${VARNHOLT_GENERATED}/varnholt.ico
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-icon.py
          ${CMAKE_SOURCE_DIR}/shell/app/win32/varnholt_icon.txt ${VARNHOLT_GENERATED}/varnholt.ico
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-icon.py ${CMAKE_SOURCE_DIR}/shell/app/win32/varnholt_icon.txt
  COMMENT "Varnholt's icon from its drawing")
# The icon is listed among Varnholt's sources so that its command runs before the resource script that
# includes it; OBJECT_DEPENDS rebuilds the resources when a generated file changes.
target_sources(Varnholt PRIVATE ${VARNHOLT_GENERATED}/varnholt.ico)
set_source_files_properties(${CMAKE_SOURCE_DIR}/shell/app/win32/varnholt.rc PROPERTIES OBJECT_DEPENDS
  "${VARNHOLT_GENERATED}/varnholt.ico;${VARNHOLT_GENERATED}/varnholt.manifest;${VARNHOLT_GENERATED}/varnholt_version.h")
set_source_files_properties(${CMAKE_SOURCE_DIR}/player/win32/kelvo.rc PROPERTIES OBJECT_DEPENDS
  "${VARNHOLT_GENERATED}/kelvo.manifest;${VARNHOLT_GENERATED}/varnholt_version.h")
foreach(program Varnholt kelvo)
  target_include_directories(${program} PRIVATE ${VARNHOLT_GENERATED})
  # The same sources give the same program: no link time in the PE header.
  target_link_options(${program} PRIVATE -Wl,--no-insert-timestamp)
endforeach()
# Nor the checkout's or the build folder's path in anything the compiler writes.
foreach(target Varnholt kelvo varnholt_shell kelvo_player)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                                           -ffile-prefix-map=${CMAKE_BINARY_DIR}=build>)
endforeach()
