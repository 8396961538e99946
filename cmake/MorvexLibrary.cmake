# morvex_library(<name> DEPENDS <libs...> LINK <system libs...>
#   [LINUX <files...>] [LINUX_LINK <libs...>]
#   [WINDOWS <files...>] [WINDOWS_LINK <libs...>]
#   TEST_PROPERTIES <ctest properties of every discovered test...>)
#
# Builds the static library <name> from Source/*.cpp of the calling folder and,
# when tests are on, one GoogleTest executable from Test/*.cpp. On Windows
# only the libraries in MORVEX_WINDOWS_SHARED_TESTS get one, without their
# Linux-only test files (names ending in Linux or X11): it runs under Wine
# as one ctest run (one Wine start per program, not per case).
#
# The library's platform seam: the files of each platform (relative to the
# calling folder) and the link libraries they need are listed in one place.
# Only the current platform's files are built; the other's are left out of
# the glob. The Windows twins of a library live in
# Platform/Windows/Source/<name>/ and are part of its Windows build (besides
# any listed under WINDOWS).
# The libraries whose shared tests also run on Windows.
set(MORVEX_WINDOWS_SHARED_TESTS CoreTypes Document Audio)

# Every test's time-out. It only tells a hang: the longest tests (the soaks
# under the sanitizers, the editor's X tests) take minutes on a loaded
# machine and must still pass on one four times slower.
set(MORVEX_TEST_TIMEOUT 1500)

function(morvex_library name)
  cmake_parse_arguments(ARG "" ""
    "DEPENDS;LINK;TEST_LINK;TEST_PROPERTIES;LINUX;LINUX_LINK;WINDOWS;WINDOWS_LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/Source/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Source/*.c)
  foreach(file IN LISTS ARG_LINUX ARG_WINDOWS)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${name}: platform file ${file} does not exist")
    endif()
    list(REMOVE_ITEM sources ${path})
  endforeach()
  if(WIN32)
    file(GLOB windows_twins CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/Platform/Windows/Source/${name}/*.cpp)
    list(APPEND sources ${windows_twins})
    set(platform_files ${ARG_WINDOWS})
    set(platform_link ${ARG_WINDOWS_LINK})
  else()
    set(platform_files ${ARG_LINUX})
    set(platform_link ${ARG_LINUX_LINK})
  endif()
  foreach(file IN LISTS platform_files)
    if(file MATCHES "\\.(cpp|c)$")
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
  endforeach()
  list(APPEND ARG_LINK ${platform_link})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LINK})
  else()
    # A folder without sources is a header-only (interface) library.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_LINK})
  endif()

  if(MORVEX_TESTS AND WIN32 AND name IN_LIST MORVEX_WINDOWS_SHARED_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Test/*.cpp)
    list(FILTER tests EXCLUDE REGEX "(Linux|X11)(Test)?\\.cpp$")
    if(tests)
      add_executable(${name}Test ${tests})
      target_link_libraries(${name}Test PRIVATE ${name} ${ARG_TEST_LINK}
        GTest::gtest GTest::gtest_main GTest::gmock)
      add_test(NAME ${name}Test COMMAND ${name}Test
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Test)
      set_tests_properties(${name}Test PROPERTIES TIMEOUT ${MORVEX_TEST_TIMEOUT}
        FAIL_REGULAR_EXPRESSION "${MORVEX_WINE_CRASH_OUTPUT}")
    endif()
  endif()

  if(MORVEX_TESTS AND NOT WIN32)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Test/*.cpp)
    if(tests)
      add_executable(${name}Test ${tests})
      target_link_libraries(${name}Test PRIVATE ${name} ${ARG_TEST_LINK}
        GTest::gtest GTest::gtest_main GTest::gmock)
      # Unit tests run without a display: an unset DISPLAY means ":0", which
      # a parallel test's Xvfb may hold. Tests that name a display set their
      # own; X tests run through morvex_x_test.
      gtest_discover_tests(${name}Test
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Test
        DISCOVERY_TIMEOUT 300
        PROPERTIES TIMEOUT ${MORVEX_TEST_TIMEOUT} ENVIRONMENT "DISPLAY=:65533" ${ARG_TEST_PROPERTIES})
    endif()
  endif()
endfunction()

# morvex_test_support(<name> SOURCES <files...> [LINK <libs...>])
#
# Test code that several test programs share (a test environment, the leak
# suppressions), compiled once. An object library, so that every program
# linking it gets all of its objects: a GoogleTest environment registered by
# a static initialiser, or a function only the sanitizer runtime looks up,
# would be dropped from a static archive. Its objects reach only the
# programs that link it directly. A test program of the calling folder that
# compiles one of the files (the library's own, from its Test/*.cpp glob)
# links the objects instead.
function(morvex_test_support name)
  if(NOT MORVEX_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(sources)
  foreach(file IN LISTS ARG_SOURCES)
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${path})
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})

  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(program IN LISTS targets)
    get_target_property(type ${program} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(program_sources ${program} SOURCES)
    set(kept ${program_sources})
    list(REMOVE_ITEM kept ${sources})
    if(NOT kept STREQUAL program_sources)
      set_property(TARGET ${program} PROPERTY SOURCES ${kept})
      target_link_libraries(${program} PRIVATE ${name})
    endif()
  endforeach()
endfunction()
