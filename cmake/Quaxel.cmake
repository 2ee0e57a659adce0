# One library per subsystem folder. Sources are picked up from the folder
# itself (not its subfolders, which are libraries of their own), so adding a
# unit means adding its .h/.cpp pair and nothing else.
#
#   quaxel_library(core_data PUBLIC_DEPS platform_db platform_ui
#                  DEPS platform_os ZLIB::ZLIB OpenSSL::Crypto)
#
# DEPS are what the library's sources use; PUBLIC_DEPS what its headers
# include, so that every user of the library gets them too. A library names
# every module it includes (scripts/check-layers.py checks it against the
# layers in cmake/layers.txt, and that no two libraries need each other).
# The libraries are static unless BUILD_SHARED_LIBS is on; a shared build
# proves that the dependencies are complete and free of cycles.
#
# Files named main.cpp are left to executables.
#
# Build time: every target takes a precompiled header of what nearly every
# unit includes (the standard library; gtest for the tests; Qt for the
# targets that use it), compiled once per kind and shared by all targets of
# that kind. QUAXEL_PCH=OFF turns them off (to check that each unit names
# the headers it needs).
option(QUAXEL_PCH "Precompile the common headers (standard library, gtest, Qt)" ON)

set(QUAXEL_PCH_STD_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstring> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <string_view> <utility>
    <variant> <vector>)

# The shared precompiled header of one kind (std, test, qt, qttest): a target
# of its own that the others reuse. Reuse needs the same code-generation
# flags, so the Qt kinds take Qt's (position-independent code).
function(_quaxel_pch_target kind out)
  set(target quaxel_pch_${kind})
  if(NOT TARGET ${target})
    set(source ${PROJECT_BINARY_DIR}/pch/${target}.cpp)
    file(WRITE ${source} "// precompiled headers only\n")
    add_library(${target} STATIC ${source})
    if(BUILD_SHARED_LIBS AND NOT kind MATCHES "test$")
      # Shared libraries compile position-independent code; so must their header.
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    set(headers ${QUAXEL_PCH_STD_HEADERS})
    if(kind MATCHES "test$")
      target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    if(kind MATCHES "^qt")
      target_link_libraries(${target} PRIVATE Qt6::Widgets)
      list(APPEND headers <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QLabel>
                          <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QComboBox>
                          <QtCore/QTimer> <QtCore/QString>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# Whether a target uses Qt: it names Qt, or links a target of ours that does.
function(_quaxel_uses_qt out)
  set(result FALSE)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending dep)
    if(dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    if(dep MATCHES "^Qt6::")
      set(result TRUE)
      break()
    endif()
    if(TARGET ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(NOT imported)
        get_target_property(libs ${dep} LINK_LIBRARIES)
        if(libs)
          list(APPEND pending ${libs})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Gives the target the shared precompiled header of its kind (std or test),
# or the Qt one when it uses Qt.
function(_quaxel_use_pch name kind)
  if(NOT QUAXEL_PCH)
    return()
  endif()
  _quaxel_uses_qt(qt ${ARGN})
  if(qt)
    set(kind qt${kind})
    string(REPLACE "qtstd" "qt" kind ${kind})
  endif()
  _quaxel_pch_target(${kind} pch)
  target_precompile_headers(${name} REUSE_FROM ${pch})
endfunction()

function(quaxel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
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
  add_library(${name} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  _quaxel_use_pch(${name} std ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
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
  _quaxel_use_pch(${name} test ${ARG_DEPS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
