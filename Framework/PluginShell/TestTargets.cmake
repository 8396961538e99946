# Test-only targets of the plug-in shell, included from this folder's
# CMakeLists.txt after morvex_library(PluginShell ...).
#
# Two tiny VST 2 plug-ins built as shared objects from Test/TestPlugin, which
# the test host (Test/VstTestHost.*) loads with dlopen: one exporting
# "VSTPluginMain" and "main", one exporting only "main". They carry their own
# copy of our VST layer and nothing else of the project, and export nothing
# but their entry points.

if(MORVEX_TESTS AND TARGET PluginShellTest)
  find_package(Threads REQUIRED)
  file(GLOB vst_sdk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Source/VstSdk*.cpp)

  foreach(plugin IN ITEMS PluginShellTestPlugin PluginShellTestPluginMainOnly)
    add_library(${plugin} MODULE
      ${CMAKE_CURRENT_LIST_DIR}/Test/TestPlugin/VstTestPlugin.cpp ${vst_sdk_sources})
    target_include_directories(${plugin} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${plugin} PROPERTIES
      PREFIX ""
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    add_dependencies(PluginShellTest ${plugin})
  endforeach()
  target_compile_definitions(PluginShellTestPluginMainOnly PRIVATE MORVEX_TEST_PLUGIN_MAIN_ONLY=1)

  target_compile_definitions(PluginShellTest PRIVATE
    MORVEX_VST_TEST_PLUGIN="$<TARGET_FILE:PluginShellTestPlugin>"
    MORVEX_VST_TEST_PLUGIN_MAIN_ONLY="$<TARGET_FILE:PluginShellTestPluginMainOnly>")
  target_link_libraries(PluginShellTest PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
  # The test host's loader of plug-in libraries is the platform's.
  if(NOT WIN32)
    target_sources(PluginShellTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Test/Linux/VstTestHostLinux.cpp)
  endif()
endif()

# The same two plug-ins as DLLs for the Windows test programs
# (Platform/Windows), their exports named by .def files.
if(WIN32 AND MORVEX_TESTS)
  file(GLOB vst_sdk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Source/VstSdk*.cpp)
  set(def_folder ${PROJECT_SOURCE_DIR}/Platform/Windows/Test/PluginShell)
  foreach(plugin IN ITEMS PluginShellTestPlugin PluginShellTestPluginMainOnly)
    add_library(${plugin} MODULE
      ${CMAKE_CURRENT_LIST_DIR}/Test/TestPlugin/VstTestPlugin.cpp ${vst_sdk_sources}
      ${def_folder}/${plugin}.def)
    target_include_directories(${plugin} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${plugin} PROPERTIES PREFIX "")
  endforeach()
  target_compile_definitions(PluginShellTestPluginMainOnly PRIVATE MORVEX_TEST_PLUGIN_MAIN_ONLY=1)
endif()
