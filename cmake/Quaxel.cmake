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

# Test code is compiled to be built fast, not to run fast: four fifths of a
# test batch's time at -O2 -g went to optimising and emitting code (every
# assertion expands to a block of its own), while the frontend's share, with
# the precompiled headers, was small; the time a test runs is spent in the
# libraries and the database. -Og keeps the flow analysis that some warnings
# need; line tables (-g1) still give a debugger and a sanitizer report the
# file and line. Applied after the build type's flags, except in a Debug
# build, to the test programs' own units, the test support and the test
# precompiled headers (which must be compiled with the same flags).
set(QUAXEL_TEST_CODE_FLAGS "-Og;-g1" CACHE STRING
    "Optimisation and debug flags of test code (after the build type's; empty: the build type's)")

function(_quaxel_test_code_flags target)
  if(QUAXEL_TEST_CODE_FLAGS)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${QUAXEL_TEST_CODE_FLAGS}>")
  endif()
endfunction()

# The program's own code is compiled with the build type's flags (-O2 -g for
# the program a user runs). A build made only to run the tests may take
# lighter ones: at -O1 with line tables only the libraries compile in about
# two thirds of the time and a whole build takes a fraction of the disk,
# while a debugger and a sanitizer report still name the file and line.
# Applied, after the build type's flags and except in a Debug build, to every
# library of src/ and the shared precompiled headers they reuse.
set(QUAXEL_CODE_FLAGS "" CACHE STRING
    "Optimisation and debug flags of the program's libraries (after the build type's; empty: the build type's)")

function(_quaxel_code_flags target)
  if(QUAXEL_CODE_FLAGS)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${QUAXEL_CODE_FLAGS}>")
  endif()
endfunction()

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
      _quaxel_test_code_flags(${target})
    else()
      _quaxel_code_flags(${target})
    endif()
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

# Unity build: a target's units are compiled in batches, each batch one
# generated file that includes them, which spares parsing the same headers
# again for every unit. The batch files include their units by paths relative
# to themselves (CMake's own unity files name them absolutely), so that a
# build in a fresh clone elsewhere still finds its objects in the compiler
# cache (ccache's base directory makes the command lines relative too).
#
# A unit's file-scope "using namespace" lines stay in force for the units
# after it in a batch, so units are batched only with units that open the same
# namespaces, and the headers every unit of a batch includes are included
# first, before any unit's using-directive can change how they read.
# A unit that still cannot share a batch is named in the target's NO_UNITY
# list, with the reason beside it.
option(QUAXEL_UNITY "Compile units in batches (unity build)" ON)
set(QUAXEL_UNITY_BATCH 8 CACHE STRING "Units per unity batch")
set(QUAXEL_TEST_UNITY_LINES 4000 CACHE STRING "Lines per unity batch of a test program")

# The headers a unit includes unconditionally, the namespaces it opens and
# its length in lines.
function(_quaxel_unit_facts src includes_out key_out lines_out)
  file(STRINGS ${src} all)
  list(LENGTH all count)
  file(STRINGS ${src} lines REGEX "^(#[ \t]*(include|if|endif)|using namespace )")
  set(depth 0)
  set(includes)
  set(key)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(line MATCHES "^#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])" AND depth EQUAL 0)
      set(inc "${CMAKE_MATCH_1}")
      # A header beside the unit, named without a folder, is found from the
      # batch file by its path.
      if(inc MATCHES "^\"([^/\"]+)\"$")
        get_filename_component(unit_dir ${src} DIRECTORY)
        if(EXISTS ${unit_dir}/${CMAKE_MATCH_1})
          file(RELATIVE_PATH rel ${CMAKE_CURRENT_BINARY_DIR}/unity ${unit_dir}/${CMAKE_MATCH_1})
          set(inc "\"${rel}\"")
        endif()
      endif()
      list(APPEND includes "${inc}")
    elseif(line MATCHES "^using namespace ([A-Za-z0-9_:]+)")
      list(APPEND key "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT key)
  list(REMOVE_DUPLICATES key)
  set(${includes_out} "${includes}" PARENT_SCOPE)
  set(${key_out} "${key}" PARENT_SCOPE)
  set(${lines_out} ${count} PARENT_SCOPE)
endfunction()

# Batches a target's units. By default a batch holds up to QUAXEL_UNITY_BATCH
# units that open the same namespaces. With CHAIN, units whose namespaces are
# a subset of a later unit's share its batch too, placed before it (a unit
# sees only the using-directives it has itself), so that few units are left
# to be compiled alone. With LINES, a batch is filled up to that many lines
# instead of a number of units: a batch costs a fixed part (reading the
# headers, about a second) besides its lines, so batches of even length keep
# that part small and the cores evenly busy.
function(_quaxel_unity name)
  cmake_parse_arguments(ARG "CHAIN" "LINES" "SOURCES;EXCLUDE" ${ARGN})
  if(NOT QUAXEL_UNITY)
    return()
  endif()
  set(units)
  foreach(src ${ARG_SOURCES})
    get_filename_component(file ${src} NAME)
    if(src MATCHES "\\.(cpp|cc)$" AND NOT file IN_LIST ARG_EXCLUDE)
      list(APPEND units ${src})
    endif()
  endforeach()
  list(SORT units)
  # Groups of units by the namespaces they open.
  set(groups)
  foreach(src ${units})
    _quaxel_unit_facts(${src} includes key lines)
    string(REPLACE ";" "," key_text "${key}")
    string(MAKE_C_IDENTIFIER "g_${key_text}" group)
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(${group}_units)
      set(${group}_key "${key}")
    endif()
    list(APPEND ${group}_units ${src})
    set(includes_of_${src} "${includes}")
    set(lines_of_${src} ${lines})
  endforeach()
  if(ARG_CHAIN AND groups)
    # Chains of groups, each group's namespaces a superset of all before it
    # in its chain: the groups by how many namespaces they open, each joining
    # the first chain whose namespaces it includes.
    set(max 0)
    foreach(group ${groups})
      list(LENGTH ${group}_key n)
      if(n GREATER max)
        set(max ${n})
      endif()
    endforeach()
    set(chains)
    foreach(size RANGE 0 ${max})
      foreach(group ${groups})
        list(LENGTH ${group}_key n)
        if(NOT n EQUAL size)
          continue()
        endif()
        set(joined "")
        foreach(chain ${chains})
          set(fits TRUE)
          foreach(ns IN LISTS ${chain}_key)
            if(NOT ns IN_LIST ${group}_key)
              set(fits FALSE)
              break()
            endif()
          endforeach()
          if(fits)
            set(joined ${chain})
            break()
          endif()
        endforeach()
        if(joined)
          list(APPEND ${joined}_units ${${group}_units})
          set(${joined}_key "${${group}_key}")
        else()
          set(chain c_${group})
          list(APPEND chains ${chain})
          set(${chain}_units ${${group}_units})
          set(${chain}_key "${${group}_key}")
        endif()
      endforeach()
    endforeach()
    set(groups ${chains})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  set(files)
  set(batched)
  set(batch 0)
  foreach(group ${groups})
    list(LENGTH ${group}_units count)
    if(count LESS 2)
      continue()
    endif()
    # The group cut into batches.
    set(batches)
    set(pending ${${group}_units})
    set(b 0)
    while(pending)
      set(members)
      set(filled 0)
      while(pending)
        if(ARG_LINES)
          if(members AND filled GREATER_EQUAL ARG_LINES)
            break()
          endif()
        else()
          list(LENGTH members n)
          if(n GREATER_EQUAL QUAXEL_UNITY_BATCH)
            break()
          endif()
        endif()
        list(POP_FRONT pending src)
        list(APPEND members ${src})
        math(EXPR filled "${filled} + ${lines_of_${src}}")
      endwhile()
      list(LENGTH members n)
      if(n LESS 2)
        if(ARG_LINES AND b GREATER 0)
          # A last unit alone joins the batch before it.
          math(EXPR last "${b} - 1")
          list(APPEND batch_${last} ${members})
        endif()
        break()
      endif()
      set(batch_${b} ${members})
      math(EXPR b "${b} + 1")
    endwhile()
    if(b EQUAL 0)
      continue()
    endif()
    math(EXPR last "${b} - 1")
    foreach(i RANGE 0 ${last})
      set(members ${batch_${i}})
      set(head "")
      set(seen)
      set(body "")
      foreach(src ${members})
        foreach(inc IN LISTS includes_of_${src})
          if(NOT inc IN_LIST seen)
            list(APPEND seen "${inc}")
            string(APPEND head "#include ${inc}\n")
          endif()
        endforeach()
        file(RELATIVE_PATH rel ${dir} ${src})
        string(APPEND body "#include \"${rel}\"\n")
      endforeach()
      set(text "${head}${body}")
      set(file ${dir}/${name}_${batch}.cpp)
      # Written only when changed, so a reconfigure does not rebuild the batch.
      set(old "")
      if(EXISTS ${file})
        file(READ ${file} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${file} "${text}")
      endif()
      list(APPEND files ${file})
      list(APPEND batched ${members})
      math(EXPR batch "${batch} + 1")
    endforeach()
  endforeach()
  # Batch files of an earlier configuration that are no longer made.
  file(GLOB stale ${dir}/${name}_*.cpp)
  foreach(file ${stale})
    if(NOT file IN_LIST files AND file MATCHES "/${name}_[0-9]+\\.cpp$")
      file(REMOVE ${file})
    endif()
  endforeach()
  if(batched)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${name} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${name} PRIVATE ${files})
    # A batch names the headers its units include, so an edited unit writes
    # its batch again (CMake runs again, in a second or two, and rewrites only
    # the batches that changed).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${batched})
  endif()
endfunction()

# A subsystem that is a module says MODULE: its Module.cpp defines
# QuaxelRegisterModule_<name>(), which registers its descriptor, and every
# executable and test program that links the library calls it at its start
# (see quaxel_link_modules).
#
#   quaxel_library(goods MODULE DEPS core_data ui_grids equipment)
function(quaxel_library name)
  cmake_parse_arguments(ARG "MODULE" "" "DEPS;PUBLIC_DEPS;NO_UNITY" ${ARGN})
  if(ARG_MODULE)
    set_property(GLOBAL APPEND PROPERTY QUAXEL_MODULES ${name})
  endif()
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
  _quaxel_code_flags(${name})
  _quaxel_use_pch(${name} std ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  _quaxel_unity(${name} SOURCES ${sources} EXCLUDE ${ARG_NO_UNITY})
endfunction()

# The catalogue of a module's reference set, in parts: every source of the
# module's folder catalogue/ is one part (a group of references in a file of
# its own) and defines QuaxelReferenceCataloguePart_<file name>(TReferenceCatalogue&).
# The build writes QuaxelReferenceCatalogue_<library>(TReferenceCatalogue&),
# which adds every part, so that a new group of references is a new file and
# no list is edited.
#
#   quaxel_reference_catalogue(salary_install)
function(quaxel_reference_catalogue name)
  file(GLOB parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/*.cpp)
  list(SORT parts)
  set(declarations "")
  set(calls "")
  foreach(part ${parts})
    get_filename_component(stem ${part} NAME_WE)
    string(MAKE_C_IDENTIFIER "${stem}" id)
    string(APPEND declarations "void QuaxelReferenceCataloguePart_${id}(TReferenceCatalogue& Catalogue);\n")
    string(APPEND calls "    QuaxelReferenceCataloguePart_${id}(Catalogue);\n")
  endforeach()
  set(source ${PROJECT_BINARY_DIR}/catalogues/${name}_catalogue.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
"// Written by the build: the parts of the reference-set catalogue of ${name}.
#include \"references/ReferenceCatalogue.h\"

${declarations}
void QuaxelReferenceCatalogue_${name}(TReferenceCatalogue& Catalogue) {
${calls}}
" @ONLY)
  target_sources(${name} PRIVATE ${parts} ${source})
endfunction()

# Seconds one test may take; instrumented builds run several times slower.
set(QUAXEL_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may run before it counts as failed")

# One test executable per tested folder, from its *_test.cpp files.
#
#   quaxel_tests(core_data_tests DEPS core_data)
function(quaxel_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;NO_UNITY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # test_listener: an object library (compiled once), whose object installs
  # itself by a static object and so is linked whole into every program.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support test_listener GTest::gtest GTest::gmock GTest::gtest_main)
  _quaxel_test_code_flags(${name})
  _quaxel_use_pch(${name} test ${ARG_DEPS})
  _quaxel_unity(${name} CHAIN LINES ${QUAXEL_TEST_UNITY_LINES} SOURCES ${sources} EXCLUDE ${ARG_NO_UNITY})
  quaxel_link_modules(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${QUAXEL_TEST_TIMEOUT})
endfunction()

# A test program whose suites start from a copy of the program's own empty
# enterprise database (every module's schema, made in the build by
# quaxel_database_template; support/BuildPaths.h finds it) without linking
# the modules that make it: the database is made before the program.
#
#   quaxel_test_enterprise_database(trade_core_tests)
function(quaxel_test_enterprise_database target)
  if(TARGET ${target})
    add_dependencies(${target} database_template)
  endif()
endfunction()

# The modules a program links register themselves at its start: a generated
# source of the program calls the register function of every module library
# in its link closure. The closure is known only when every folder has been
# read, so the source is written at the end of the top folder. (A static
# registering object inside a library would be dropped by the linker, as
# nothing refers to it.) The descriptors order themselves by their declared
# dependencies when they are read.
#
# With ALL (the program itself) every module of the tree is linked, so a new
# subsystem's folder is part of the program without a line elsewhere.
function(quaxel_link_modules target)
  cmake_parse_arguments(ARG "ALL" "" "" ${ARGN})
  # A deferred call reads its arguments when it runs: the values go in as text.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _quaxel_write_module_registry [[${target}]] [[${ARG_ALL}]])")
endfunction()

function(_quaxel_write_module_registry target all)
  get_property(modules GLOBAL PROPERTY QUAXEL_MODULES)
  if(all)
    target_link_libraries(${target} PRIVATE ${modules})
  endif()
  set(pending ${target})
  set(seen)
  set(linked)
  while(pending)
    list(POP_FRONT pending dep)
    if(dep IN_LIST seen OR NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(imported ${dep} IMPORTED)
    if(imported)
      continue()
    endif()
    if(dep IN_LIST modules)
      list(APPEND linked ${dep})
    endif()
    get_target_property(libs ${dep} LINK_LIBRARIES)
    if(libs)
      list(APPEND pending ${libs})
    endif()
  endwhile()
  list(SORT linked)
  set(declarations "")
  set(calls "")
  foreach(module ${linked})
    string(APPEND declarations "void QuaxelRegisterModule_${module}();\n")
    string(APPEND calls "        QuaxelRegisterModule_${module}();\n")
  endforeach()
  set(source ${PROJECT_BINARY_DIR}/modules/${target}_modules.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
"// Written by the build: the modules this program links register themselves
// before main runs.
${declarations}
namespace {
struct RegisterLinkedModules {
    RegisterLinkedModules() {
${calls}    }
} registerLinkedModules;
} // namespace
" @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt of its
# own and was not added before (in name order; a parent before its children),
# so that a new subsystem's folder needs no line here. The Qt folders only
# when the presenter is built.
function(quaxel_add_remaining_subdirectories)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  get_property(added DIRECTORY PROPERTY SUBDIRECTORIES)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    if(NOT QUAXEL_WITH_QT AND dir MATCHES "(^|/)qt$")
      continue()
    endif()
    if("${CMAKE_CURRENT_SOURCE_DIR}/${dir}" IN_LIST added)
      continue()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
