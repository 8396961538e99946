# The third-party libraries of the 32-bit Windows build, cross-built as
# static archives by tools/windows-deps into MORVEX_WINDOWS_DEPS (set by
# cmake/i686-w64-mingw32.cmake), as imported targets under the names the
# Linux build's find modules give them, so that the libraries' CMakeLists
# link the same names on both platforms. Each archive links what it uses
# after it; zlib comes last.
if(NOT WIN32)
  message(FATAL_ERROR "MorvexWindowsDeps.cmake is for the Windows build only")
endif()

function(morvex_windows_archive var name)
  find_library(${var} NAMES ${name} REQUIRED)
endfunction()

morvex_windows_archive(MORVEX_WINDOWS_LIB_z z)
morvex_windows_archive(MORVEX_WINDOWS_LIB_xml2 xml2)
morvex_windows_archive(MORVEX_WINDOWS_LIB_png16 png16)
morvex_windows_archive(MORVEX_WINDOWS_LIB_freetype freetype)
morvex_windows_archive(MORVEX_WINDOWS_LIB_jpeg jpeg)
morvex_windows_archive(MORVEX_WINDOWS_LIB_tiff tiff)
morvex_windows_archive(MORVEX_WINDOWS_LIB_Imath Imath-3_1)
morvex_windows_archive(MORVEX_WINDOWS_LIB_freeimage freeimage)
morvex_windows_archive(MORVEX_WINDOWS_LIB_agg agg)

# libxml2's objects carry linker directives that export each of its
# functions from whatever DLL links them: the plug-in DLL must export only
# its entry points, so the archive linked is a copy without them.
find_program(MORVEX_WINDOWS_OBJCOPY ${MORVEX_MINGW_TRIPLE}-objcopy REQUIRED)
set(MORVEX_WINDOWS_LIB_xml2_linked "${CMAKE_BINARY_DIR}/windows-deps-linked/libxml2.a")
if(NOT EXISTS "${MORVEX_WINDOWS_LIB_xml2_linked}" OR
    "${MORVEX_WINDOWS_LIB_xml2}" IS_NEWER_THAN "${MORVEX_WINDOWS_LIB_xml2_linked}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/windows-deps-linked")
  execute_process(COMMAND "${MORVEX_WINDOWS_OBJCOPY}" --remove-section=.drectve
      "${MORVEX_WINDOWS_LIB_xml2}" "${MORVEX_WINDOWS_LIB_xml2_linked}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not copy ${MORVEX_WINDOWS_LIB_xml2} without its exports")
  endif()
endif()

find_path(MORVEX_WINDOWS_LIBXML_INCLUDE libxml/parser.h PATH_SUFFIXES libxml2 REQUIRED)
find_path(MORVEX_WINDOWS_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
find_path(MORVEX_WINDOWS_PNG_INCLUDE png.h REQUIRED)
find_path(MORVEX_WINDOWS_FREEIMAGE_INCLUDE FreeImage.h REQUIRED)
find_path(MORVEX_WINDOWS_AGG_INCLUDE agg_basics.h PATH_SUFFIXES agg2 REQUIRED)
find_path(MORVEX_WINDOWS_BOOST_INCLUDE boost/version.hpp PATHS "${MORVEX_WINDOWS_DEPS}/boost"
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# morvex_windows_import(<target> <archive> INCLUDE <dirs...> [DEFINE <defs...>]
#   [LINK <targets...>])
function(morvex_windows_import target archive)
  cmake_parse_arguments(ARG "" "" "INCLUDE;DEFINE;LINK" ${ARGN})
  if(TARGET ${target})
    return()
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINE}"
    INTERFACE_LINK_LIBRARIES "${ARG_LINK}")
endfunction()

morvex_windows_import(ZLIB::ZLIB "${MORVEX_WINDOWS_LIB_z}" INCLUDE /usr/i686-w64-mingw32/include)
morvex_windows_import(LibXml2::LibXml2 "${MORVEX_WINDOWS_LIB_xml2_linked}"
  INCLUDE "${MORVEX_WINDOWS_LIBXML_INCLUDE}" DEFINE LIBXML_STATIC LINK ZLIB::ZLIB ws2_32)
morvex_windows_import(PNG::PNG "${MORVEX_WINDOWS_LIB_png16}"
  INCLUDE "${MORVEX_WINDOWS_PNG_INCLUDE}" LINK ZLIB::ZLIB)
morvex_windows_import(Freetype::Freetype "${MORVEX_WINDOWS_LIB_freetype}"
  INCLUDE "${MORVEX_WINDOWS_FREETYPE_INCLUDE}" LINK PNG::PNG ZLIB::ZLIB)
morvex_windows_import(MorvexWindows::jpeg "${MORVEX_WINDOWS_LIB_jpeg}"
  INCLUDE "${MORVEX_WINDOWS_FREEIMAGE_INCLUDE}")
morvex_windows_import(MorvexWindows::tiff "${MORVEX_WINDOWS_LIB_tiff}"
  INCLUDE "${MORVEX_WINDOWS_FREEIMAGE_INCLUDE}" LINK MorvexWindows::jpeg ZLIB::ZLIB)
morvex_windows_import(MorvexWindows::Imath "${MORVEX_WINDOWS_LIB_Imath}"
  INCLUDE "${MORVEX_WINDOWS_FREEIMAGE_INCLUDE}")
morvex_windows_import(freeimage "${MORVEX_WINDOWS_LIB_freeimage}"
  INCLUDE "${MORVEX_WINDOWS_FREEIMAGE_INCLUDE}" DEFINE FREEIMAGE_LIB
  LINK MorvexWindows::tiff MorvexWindows::jpeg Freetype::Freetype PNG::PNG
    MorvexWindows::Imath ZLIB::ZLIB)
morvex_windows_import(PkgConfig::MORVEX_AGG "${MORVEX_WINDOWS_LIB_agg}"
  INCLUDE "${MORVEX_WINDOWS_AGG_INCLUDE}" LINK Freetype::Freetype)
if(NOT TARGET MorvexWindows::boost)
  add_library(MorvexWindows::boost INTERFACE IMPORTED GLOBAL)
  set_target_properties(MorvexWindows::boost PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${MORVEX_WINDOWS_BOOST_INCLUDE}")
endif()
