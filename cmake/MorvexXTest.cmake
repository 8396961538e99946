# morvex_x_test(<name> TARGET <test program> DEPTH <8|15|16|24>
#   [SIZE <width>x<height>] [DPI <dots per inch>] [NO_SHM] [ARGS <args...>])
#
# Registers a CTest test that runs the GoogleTest program under its own Xvfb
# (tools/xvfb-run-test): the server picks a free display itself, so tests run
# side by side under `ctest -j`. A server that does not start fails the test.
# The program sees the server it asked for in MORVEX_TEST_X_DEPTH and
# MORVEX_TEST_X_SHM (1 or 0) and checks that it got it. Every such test carries
# the CTest label "x11", so `ctest -L x11` runs them all; the target
# MorvexXTests builds every program they run.
function(morvex_x_test name)
  cmake_parse_arguments(ARG "NO_SHM" "TARGET;DEPTH;SIZE;DPI" "ARGS" ${ARGN})
  if(NOT ARG_SIZE)
    set(ARG_SIZE 1024x768)
  endif()
  if(NOT ARG_DPI)
    set(ARG_DPI 96)
  endif()
  set(launcher_args --depth ${ARG_DEPTH} --size ${ARG_SIZE} --dpi ${ARG_DPI})
  set(shm 1)
  if(ARG_NO_SHM)
    list(APPEND launcher_args --no-shm)
    set(shm 0)
  endif()

  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/xvfb-run-test ${launcher_args}
      -- $<TARGET_FILE:${ARG_TARGET}> ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${MORVEX_TEST_TIMEOUT}
    LABELS x11
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Test
    ENVIRONMENT "MORVEX_TEST_X_DEPTH=${ARG_DEPTH};MORVEX_TEST_X_SHM=${shm}")

  if(NOT TARGET MorvexXTests)
    add_custom_target(MorvexXTests)
  endif()
  add_dependencies(MorvexXTests ${ARG_TARGET})
endfunction()

# morvex_x_test_program(<target> SOURCES <folders or files...> LINK <libs...>)
#
# The GoogleTest program that a library's X tests run (morvex_x_test): the
# *.cpp files of each folder named and the files named (both relative to the
# calling folder), linked with the libraries named (X11's targets among
# them: X11 is looked up here) and GoogleTest. Test environments and the
# leak suppressions come as test-support libraries in LINK
# (morvex_test_support). Made only when tests are on and it has sources:
# callers register its runs under if(TARGET <target>). Never on Windows.
function(morvex_x_test_program target)
  if(NOT MORVEX_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(sources)
  foreach(item IN LISTS ARG_SOURCES)
    get_filename_component(path ${item} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(IS_DIRECTORY ${path})
      file(GLOB found CONFIGURE_DEPENDS ${path}/*.cpp)
      list(APPEND sources ${found})
    else()
      list(APPEND sources ${path})
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  find_package(X11 REQUIRED)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LINK}
    GTest::gtest GTest::gtest_main GTest::gmock)
endfunction()
