# One library per subsystem folder. Sources are picked up from the folder
# itself (not its subfolders, which are libraries of their own), so adding a
# unit means adding its .h/.cpp pair and nothing else.
#
#   quaxel_library(core_data DEPS platform_os platform_db ZLIB::ZLIB)
#
# Files named main.cpp are left to executables.
function(quaxel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A folder whose first unit has not been written yet still gives a target
    # that others can link against.
    set(stub ${PROJECT_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// no units yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per tested folder, from its *_test.cpp files.
#
#   quaxel_tests(core_data_tests DEPS core_data)
function(quaxel_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
