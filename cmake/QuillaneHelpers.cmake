# Shared settings for every target of the project.
set(QUILLANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUILLANE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Comparing dynamic types with `typeid(*pointer)` of a smart pointer evaluates its `operator*`,
  # as meant; clang warns of any call there.
  list(APPEND QUILLANE_WARNINGS -Wno-potentially-evaluated-expression)
endif()
if(QUILLANE_WERROR)
  list(APPEND QUILLANE_WARNINGS -Werror)
endif()

# Precompiled headers, each built once by its own target and reused by every target of its kind
# (a header per target cost ~130 MB each). Every target compiles with the same options, so one
# header stays valid for all of them.
# Their contents are header files in the source tree, so the layering check reads them like any
# other header; each holds only headers that every target reusing it may include.
#   quillane_pch             kit/pch/base.h: the Qt and standard headers most units include,
#                            QCoro's task and kit/async's core.
#   quillane_pch_json        ui/quillane/utils/pch/json.h: the same, nlohmann/json and the
#                            database, SQL, IPC, value, engine, date and error headers, for the
#                            ui/quillane folders whose files nearly all read or write JSON (their
#                            CMakeLists.txt sets QUILLANE_JSON_PCH): each of those files parsed
#                            the JSON header, about 0.75 s of its compile. A file that reads no
#                            JSON pays for the instantiations the header brings (g++ redoes a
#                            header's pending template instantiations in every unit): an empty
#                            unit costs about 0.55 s with it against 0.3 s with quillane_pch
#                            (0.9 s with the tests' one, 0.7 s with quillane_pch_test; nlohmann's
#                            literals taken out, CMakeLists.txt), so folders where few files read
#                            JSON keep quillane_pch. It holds
#                            ui/quillane headers: no folder outside ui/quillane may use it.
#   quillane_pch_test(_json) kit/pch/testing.h, ui/quillane/utils/pch/testing.h: the same and
#                            GoogleTest, the fake clock and the waits, for the test executables.
function(quillane_add_pch name header)
  add_library(${name} STATIC ${QUILLANE_CMAKE_DIR}/pch.cpp)
  target_compile_options(${name} PRIVATE ${QUILLANE_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  # Named as an include ("kit/pch/base.h"), not by its path in this checkout: found through the
  # include folder, which ccache makes relative, the header is the same in every checkout, and so
  # is what it records of the files it includes.
  target_precompile_headers(${name} PRIVATE "\"${header}\"")
  # Built by the compiler itself, never taken from ccache: a header taken from the cache was
  # written in another checkout or build folder, and g++ then did not know its headers'
  # `#pragma once` in the units that include them again ("redefinition of ..." right after a
  # header it holds had changed). Four headers a build; the units that use one are still cached.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF
    CXX_COMPILER_LAUNCHER "${QUILLANE_COMPILER_PRELOAD}" C_COMPILER_LAUNCHER "${QUILLANE_COMPILER_PRELOAD}")
  # clang writes the time it was built into a header; without it, the header is the same in
  # every build of the same sources, and so are the cached units that read it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
set(json_pch_deps Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
quillane_add_pch(quillane_pch kit/pch/base.h Qt6::Core QCoro6::Core)
quillane_add_pch(quillane_pch_json ui/quillane/utils/pch/json.h ${json_pch_deps})
quillane_add_pch(quillane_pch_test kit/pch/testing.h Qt6::Core QCoro6::Core GTest::gtest)
quillane_add_pch(quillane_pch_test_json ui/quillane/utils/pch/testing.h ${json_pch_deps}
  GTest::gtest)

# Makes a target reuse the precompiled header of its folder; TEST: of a test executable.
function(quillane_reuse_pch target)
  set(pch quillane_pch)
  if(ARGV1 STREQUAL "TEST")
    set(pch ${pch}_test)
  endif()
  if(QUILLANE_JSON_PCH)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder MATCHES "^ui/quillane/")
      message(FATAL_ERROR "${folder}: QUILLANE_JSON_PCH holds ui/quillane headers; only folders "
        "under ui/quillane may set it")
    endif()
    set(pch ${pch}_json)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# Unity builds (QUILLANE_UNITY, on in the test build): every target compiles its sources in one
# translation unit (QUILLANE_UNITY_SOURCES 0), so the headers the files include are read, and the
# inline and template code they share is compiled, once per target. The files of a
# target must therefore not define equal names at file scope (anonymous namespaces included). A
# target whose files still clash says NO_UNITY; a file that cannot join a batch gets the source
# property SKIP_UNITY_BUILD_INCLUSION; UNITY_BATCH n splits a target whose one unit would take
# more than about 20 s of CPU into batches of n sources.
function(quillane_unity target no_unity batch)
  if(no_unity)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  elseif(batch)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# Runs moc only for a target whose sources or their headers use Qt's meta-object macros. With
# AUTOMOC on, every target gets an autogen step and a mocs_compilation.cpp compiled as a unit of
# its own beside the unity unit; for the two thirds of the targets that have nothing for moc, that
# unit was empty and still cost the precompiled header's load (~0.6 s each). moc looks at a
# target's sources and at the headers of the same base name next to them, so those are the files
# read here (at the end of the folder, after any target_sources); a source that does not exist
# yet (generated) keeps moc on. A target whose meta-objects are all in sources, or in headers
# whose same-named source includes its "moc_<name>.cpp" at its end (so the meta-object code joins
# the unity unit), keeps moc but compiles its then empty mocs_compilation.cpp without the
# precompiled header.
set(QUILLANE_MOC_MACROS "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")
function(quillane_automoc target)
  get_target_property(sources ${target} SOURCES)
  set(header_uses OFF)
  set(source_uses OFF)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      return()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      return()
    endif()
    get_filename_component(directory ${path} DIRECTORY)
    get_filename_component(stem ${path} NAME_WLE)
    set(candidates ${path})
    foreach(suffix .h _p.h .hpp .hh .hxx)
      if(EXISTS ${directory}/${stem}${suffix})
        list(APPEND candidates ${directory}/${stem}${suffix})
      endif()
    endforeach()
    set(includes_own_moc OFF)
    if(path MATCHES "\\.(cpp|cc|cxx|mm)$")
      file(STRINGS ${path} own_moc REGEX "^#include \"moc_${stem}\\.cpp\"" LIMIT_COUNT 1)
      if(own_moc)
        set(includes_own_moc ON)
      endif()
    endif()
    foreach(file IN LISTS candidates)
      file(STRINGS ${file} uses REGEX "${QUILLANE_MOC_MACROS}" LIMIT_COUNT 1)
      if(uses AND (file MATCHES "\\.(cpp|cc|cxx|mm)$" OR includes_own_moc))
        set(source_uses ON)
      elseif(uses)
        set(header_uses ON)
      endif()
    endforeach()
  endforeach()
  if(header_uses)
    return()
  endif()
  if(source_uses)
    # Every meta-object compiles in a source (its own "<name>.moc", or its header's
    # "moc_<name>.cpp"), so the target's mocs_compilation.cpp is empty; without the precompiled
    # header it costs nothing (with it, 0.5-1.7 s of the header's load).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  else()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# Sets <var> ON when every one of <sources> is a C++ source or header (no resources, no generated
# or other files).
function(quillane_only_cpp var sources)
  set(only ON)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|h)$")
      set(only OFF)
    endif()
  endforeach()
  set(${var} ${only} PARENT_SCOPE)
endfunction()

# Jumbo units (QUILLANE_JUMBO, on with QUILLANE_UNITY in the test build): the small libraries of a
# folder that calls quillane_jumbo_begin(<prefix>) compile several to a translation unit, across
# targets, instead of one unit each. A group takes libraries in their order of definition up to
# QUILLANE_JUMBO_SOURCES sources (or the folder's own most), and its sources compile in a static library of their own,
# <prefix>_jumbo_<n> (made by quillane_jumbo_end()), which links what every library of the group
# links. The libraries keep their names, their DEPS and their users: each is an archive of one
# empty object that links its group's library. In a unit that sees a whole group, its files must
# not define equal names at file scope, across its libraries too. A library stays on its own unit
# with NO_JUMBO (say why beside it), and so does one that is SHARED, NO_PCH, NO_UNITY,
# batched or has sources other than C++ (resources): their compile or their sources' properties
# are their own. The optimised build, without unity builds, compiles every library on its own.
# A folder may give its own most sources a unit: quillane_jumbo_begin(<prefix> <most sources>).
set(QUILLANE_JUMBO_SOURCES 24 CACHE STRING "Most sources of the libraries one jumbo unit compiles")
function(quillane_jumbo_begin prefix)
  set(most ${QUILLANE_JUMBO_SOURCES})
  if(ARGC GREATER 1)
    set(most ${ARGV1})
  endif()
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_MOST ${most})
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_PREFIX ${prefix})
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_GROUPS)
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_COUNT 0)
endfunction()

# Makes <name> a library of the open group (a new group once the open one is full).
function(quillane_jumbo_join name sources deps private_deps)
  get_property(prefix GLOBAL PROPERTY QUILLANE_JUMBO_PREFIX)
  get_property(groups GLOBAL PROPERTY QUILLANE_JUMBO_GROUPS)
  get_property(count GLOBAL PROPERTY QUILLANE_JUMBO_COUNT)
  get_property(most GLOBAL PROPERTY QUILLANE_JUMBO_MOST)
  list(LENGTH sources size)
  list(LENGTH groups index)
  math(EXPR total "${count} + ${size}")
  if(index EQUAL 0 OR (count GREATER 0 AND total GREATER most))
    set(group ${prefix}_jumbo_${index})
    set_property(GLOBAL APPEND PROPERTY QUILLANE_JUMBO_GROUPS ${group})
    set(total ${size})
  else()
    list(GET groups -1 group)
  endif()
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_COUNT ${total})
  set(paths)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND paths ${path})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUILLANE_JUMBO_${group}_MEMBERS ${name})
  set_property(GLOBAL APPEND PROPERTY QUILLANE_JUMBO_${group}_SOURCES ${paths})
  set_property(GLOBAL APPEND PROPERTY QUILLANE_JUMBO_${group}_DEPS ${deps} ${private_deps})
  # A static library needs an object of its own; this one is empty.
  set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_in_jumbo.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// ${name} compiles in ${group}.\n")
  add_library(${name} STATIC ${empty})
  set_source_files_properties(${empty} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${deps} PRIVATE ${private_deps} ${group})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# Makes the groups' libraries; called by the folder that called quillane_jumbo_begin, after its
# libraries.
function(quillane_jumbo_end)
  get_property(groups GLOBAL PROPERTY QUILLANE_JUMBO_GROUPS)
  foreach(group IN LISTS groups)
    get_property(members GLOBAL PROPERTY QUILLANE_JUMBO_${group}_MEMBERS)
    get_property(sources GLOBAL PROPERTY QUILLANE_JUMBO_${group}_SOURCES)
    get_property(deps GLOBAL PROPERTY QUILLANE_JUMBO_${group}_DEPS)
    list(REMOVE_DUPLICATES deps)
    list(REMOVE_ITEM deps ${members})
    add_library(${group} STATIC ${sources})
    target_include_directories(${group} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_compile_options(${group} PRIVATE ${QUILLANE_WARNINGS})
    target_link_libraries(${group} PRIVATE ${deps})
    quillane_reuse_pch(${group})
    quillane_automoc(${group})
  endforeach()
  set_property(GLOBAL PROPERTY QUILLANE_JUMBO_PREFIX)
endfunction()

# quillane_library(<name> [SHARED] [NO_PCH] [NO_UNITY] [UNITY_BATCH n] [NO_JUMBO]
#                  SOURCES ... [DEPS ...])
#   A library of the layout; include paths are the project root, so headers are included
#   as "kit/async/stream.h".
function(quillane_library name)
  cmake_parse_arguments(ARG "SHARED;NO_PCH;NO_UNITY;NO_JUMBO" "UNITY_BATCH" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  get_property(jumbo_prefix GLOBAL PROPERTY QUILLANE_JUMBO_PREFIX)
  if(QUILLANE_UNITY AND QUILLANE_JUMBO AND jumbo_prefix AND NOT (ARG_SHARED OR ARG_NO_PCH OR ARG_NO_UNITY
      OR ARG_NO_JUMBO OR ARG_UNITY_BATCH))
    quillane_only_cpp(only_cpp "${ARG_SOURCES}")
    if(only_cpp)
      quillane_jumbo_join(${name} "${ARG_SOURCES}" "${ARG_DEPS}" "${ARG_PRIVATE_DEPS}")
      return()
    endif()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${QUILLANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(NOT ARG_NO_PCH)
    quillane_reuse_pch(${name})
  endif()
  quillane_unity(${name} "${ARG_NO_UNITY}" "${ARG_UNITY_BATCH}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL quillane_automoc [[${name}]])")
endfunction()

# The test main and the options of a test executable (quillane_test, merged ones too).
function(quillane_test_executable name gui deps)
  if(gui)
    target_link_libraries(${name} PRIVATE quillane_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE quillane_test_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLANE_TEST_BIN_DIR})
  target_compile_options(${name} PRIVATE ${QUILLANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${deps} GTest::gtest GTest::gmock)
  quillane_reuse_pch(${name} TEST)
endfunction()

# Merged test programs (with QUILLANE_JUMBO, the test build only): the test programs of a folder
# that calls quillane_test_merge_begin(<prefix>) link as a few executables instead of one each, for
# a test program's link reads every library it links (some 2.4 s of CPU each for the screens' tests,
# which link most of the tree). Each program keeps its name as a CTest test and as a build target
# (a custom target that builds its executable), its environment, cost and timeout: the test runs
# the merged executable with QUILLANE_TEST_FILES naming its sources, so that the test main
# (tests/support/test_main.cpp) runs only the cases defined in them. A merged executable,
# <prefix>_tests_<n> or <prefix>_gui_tests_<n>, takes programs of one kind (GUI or not) in their
# order of definition, up to QUILLANE_TEST_MERGE_PROGRAMS of them, and links what each links. Each
# program is a unity unit of its own (UNITY_GROUP <executable>_unit_<n>), but in a region opened
# with SHARED_UNITS, whose programs share most of their headers and instantiations (the screens',
# the domains'): there they compile several to a unit, in their order, in as few units of about
# even size as hold QUILLANE_TEST_UNIT_SOURCES sources each (36: fewer units read the shared
# headers fewer times; a region may give its own with UNIT_SOURCES n). So no two files of one executable of
# such a region define the same file-scope name, across its programs too (fixtures, helpers,
# `using` aliases; an overload of another file's helper is worse, as a later file's call may pick
# it silently), a file inside a namespace of the project names GoogleTest's `::testing` in full,
# and none brings its fakes' names in with a `using namespace`, which reaches every later file of
# the unit. A program stays on its own with NO_MERGE (one whose folder sets properties of its
# target or its sources after it: those apply only where it is defined), and so does one with
# NO_UNITY, UNITY_BATCH or sources other than C++; an EACH_CASE program joins only a region opened
# with EACH_CASE (the cross-process tests': each of its cases is still a CTest test of its own,
# <program>.<Suite>.<Case>, listed from the merged executable with its program's files). A folder
# that sets definitions or dependencies on its programs' executables does so after
# quillane_test_merge_end(), on QUILLANE_TEST_TARGET (set by quillane_test: the executable a
# program builds in). A folder inside the region of another may open one of its own: its programs
# link in its executables, and the outer region goes on after its quillane_test_merge_end().
set(QUILLANE_TEST_MERGE_PROGRAMS 12 CACHE STRING "Most test programs one merged test executable links")
set(QUILLANE_TEST_UNIT_SOURCES 36 CACHE STRING "Most sources of the programs one unit of a merged test executable of a SHARED_UNITS region compiles")
function(quillane_test_merge_begin prefix)
  cmake_parse_arguments(ARG "SHARED_UNITS;EACH_CASE" "UNIT_SOURCES" "" ${ARGN})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_SHARED_UNITS ${ARG_SHARED_UNITS})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_UNIT_SOURCES ${ARG_UNIT_SOURCES})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_EACH_CASE ${ARG_EACH_CASE})
  get_property(outer GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX)
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_OUTER ${outer})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX ${prefix})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_GROUPS)
endfunction()

# Makes <name> a program of the open merged executable of its kind; sets QUILLANE_TEST_MERGED_INTO
# (the executable) and QUILLANE_TEST_MERGED_FILES (its sources from the checkout's root, separated
# by ':') in the caller.
function(quillane_test_merge_join name gui sources deps)
  get_property(prefix GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX)
  if(gui)
    set(kind ${prefix}_gui_tests)
  else()
    set(kind ${prefix}_tests)
  endif()
  get_property(index GLOBAL PROPERTY QUILLANE_TEST_MERGE_${kind}_INDEX)
  get_property(count GLOBAL PROPERTY QUILLANE_TEST_MERGE_${kind}_COUNT)
  if("${index}" STREQUAL "" OR count GREATER_EQUAL QUILLANE_TEST_MERGE_PROGRAMS)
    if("${index}" STREQUAL "")
      set(index 0)
    else()
      math(EXPR index "${index} + 1")
    endif()
    set(count 0)
    set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${kind}_INDEX ${index})
    set_property(GLOBAL APPEND PROPERTY QUILLANE_TEST_MERGE_${prefix}_GROUPS ${kind}_${index})
    set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${kind}_${index}_GUI ${gui})
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${kind}_COUNT ${count})
  set(group ${kind}_${index})
  set(paths)
  set(files)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${path})
    list(APPEND paths ${path})
    list(APPEND files ${file})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUILLANE_TEST_MERGE_${group}_MEMBERS ${name})
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_${group}_${name}_SOURCES ${paths})
  set_property(GLOBAL APPEND PROPERTY QUILLANE_TEST_MERGE_${group}_DEPS ${deps})
  add_custom_target(${name})
  add_dependencies(${name} ${group})
  list(JOIN files ":" files)
  set(QUILLANE_TEST_MERGED_INTO ${group} PARENT_SCOPE)
  set(QUILLANE_TEST_MERGED_FILES ${files} PARENT_SCOPE)
endfunction()

# Makes the merged test executables; called by the folder that called quillane_test_merge_begin,
# after its tests.
function(quillane_test_merge_end)
  get_property(prefix GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX)
  get_property(groups GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_GROUPS)
  foreach(group IN LISTS groups)
    get_property(members GLOBAL PROPERTY QUILLANE_TEST_MERGE_${group}_MEMBERS)
    get_property(deps GLOBAL PROPERTY QUILLANE_TEST_MERGE_${group}_DEPS)
    get_property(gui GLOBAL PROPERTY QUILLANE_TEST_MERGE_${group}_GUI)
    list(REMOVE_DUPLICATES deps)
    # Each source compiles once: a source two programs compile (a shared fake) in the first one's
    # unit; its cases run in both programs' tests as before.
    set(all_sources)
    set(total 0)
    foreach(member IN LISTS members)
      get_property(sources GLOBAL PROPERTY QUILLANE_TEST_MERGE_${group}_${member}_SOURCES)
      list(REMOVE_ITEM sources ${all_sources})
      set(sources_of_${member} ${sources})
      list(APPEND all_sources ${sources})
      set(compiled ${sources})
      list(FILTER compiled INCLUDE REGEX "\\.cpp$")
      list(LENGTH compiled size_of_${member})
      math(EXPR total "${total} + ${size_of_${member}}")
    endforeach()
    # As few units as hold QUILLANE_TEST_UNIT_SOURCES sources each, of about even size: in their
    # order, a program starts the next unit when it would take this one further past its even
    # share than this one is short of it. Programs that share few headers (the kit's, the host's
    # and the design package's in one executable) measured no less CPU in one unit, so outside a
    # SHARED_UNITS region each is a unit of its own.
    get_property(shared_units GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_SHARED_UNITS)
    get_property(region_unit_sources GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_UNIT_SOURCES)
    if(shared_units AND region_unit_sources)
      set(unit_sources ${region_unit_sources})
    elseif(shared_units)
      set(unit_sources ${QUILLANE_TEST_UNIT_SOURCES})
    else()
      set(unit_sources 1)
    endif()
    math(EXPR units "(${total} + ${unit_sources} - 1) / ${unit_sources}")
    set(unit 0)
    set(filled 0)
    set(in_unit 0)
    foreach(member IN LISTS members)
      set(size ${size_of_${member}})
      math(EXPR past "(2 * ${filled} + ${size}) * ${units}")
      math(EXPR share "2 * (${unit} + 1) * ${total}")
      math(EXPR last "${units} - 1")
      if(in_unit GREATER 0 AND unit LESS last AND past GREATER share)
        math(EXPR unit "${unit} + 1")
        set(in_unit 0)
      endif()
      math(EXPR filled "${filled} + ${size}")
      math(EXPR in_unit "${in_unit} + ${size}")
      if(sources_of_${member})
        set_source_files_properties(${sources_of_${member}} PROPERTIES UNITY_GROUP ${group}_unit_${unit})
      endif()
    endforeach()
    add_executable(${group} ${all_sources})
    quillane_test_executable(${group} "${gui}" "${deps}")
    set_target_properties(${group} PROPERTIES UNITY_BUILD_MODE GROUP)
    quillane_automoc(${group})
  endforeach()
  get_property(outer GLOBAL PROPERTY QUILLANE_TEST_MERGE_${prefix}_OUTER)
  set_property(GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX ${outer})
endfunction()

# quillane_test(<name> [GUI] [NO_UNITY] [UNITY_BATCH n] [EACH_CASE] [SERIAL] SOURCES ... DEPS ...
#               [ENV ...] [TIMEOUT s] [COST s] [CASE_COSTS <Suite.Case>=<s> ...] [LABEL l])
#   One GoogleTest executable per library, run by CTest as one test. Widget code runs on the
#   offscreen platform unless a test starts its own X server. EACH_CASE: every case of the
#   executable is a CTest test of its own (<name>.<Suite>.<Case>, QuillaneTestCases.cmake), for the
#   long executables whose cases wait on other processes, so that `ctest -j` runs them side by
#   side; they start before the short tests. SERIAL: the test (each case) runs with no other test
#   beside it; only for a test that needs the machine to itself (say which resource in its
#   CMakeLists). Such a test has the label `alone` and links on its own, as one of
#   quillane_alone_test_programs: scripts/test builds these early and runs them one at a time
#   after the cross-process cases, where only compiles at the lowest priority may be beside them. COST: about the seconds the test (each case) takes in a two-core run of every
#   test. CTest starts the tests of highest cost first, from the times of the build folder's last
#   run where a test has no COST; a fresh folder has none, and a long test without a COST may
#   start among the last and run on alone at the end. Given to the tests of five seconds or more;
#   EACH_CASE cases cost 5 unless given another, or a cost of their own in CASE_COSTS (the
#   cases of seven seconds or more, so that the longest start first and none runs on alone).
#   LABEL: a CTest label of the test (each case), for `ctest -L`: `cross_process` marks the cases
#   that scripts/test runs while the rest of the tree builds (tests/e2e/CMakeLists.txt).
function(quillane_test name)
  cmake_parse_arguments(ARG "GUI;NO_UNITY;EACH_CASE;SERIAL;NO_MERGE" "TIMEOUT;UNITY_BATCH;COST;LABEL" "SOURCES;DEPS;ENV;CASE_COSTS" ${ARGN})
  set(test_name ${name})
  set(QUILLANE_TEST_MERGED_INTO)
  get_property(merge_prefix GLOBAL PROPERTY QUILLANE_TEST_MERGE_PREFIX)
  set(merge_each_case OFF)
  if(merge_prefix)
    get_property(merge_each_case GLOBAL PROPERTY QUILLANE_TEST_MERGE_${merge_prefix}_EACH_CASE)
  endif()
  if(QUILLANE_UNITY AND QUILLANE_JUMBO AND merge_prefix AND NOT (ARG_NO_UNITY OR ARG_UNITY_BATCH
      OR (ARG_EACH_CASE AND NOT merge_each_case) OR ARG_NO_MERGE OR ARG_SERIAL))
    quillane_only_cpp(only_cpp "${ARG_SOURCES}")
    if(only_cpp)
      quillane_test_merge_join(${name} "${ARG_GUI}" "${ARG_SOURCES}" "${ARG_DEPS}")
      set(name ${QUILLANE_TEST_MERGED_INTO})
    endif()
  endif()
  if(NOT QUILLANE_TEST_MERGED_INTO)
    add_executable(${name} ${ARG_SOURCES})
    quillane_test_executable(${name} "${ARG_GUI}" "${ARG_DEPS}")
    quillane_unity(${name} "${ARG_NO_UNITY}" "${ARG_UNITY_BATCH}")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL quillane_automoc [[${name}]])")
  endif()
  set(QUILLANE_TEST_TARGET ${name} PARENT_SCOPE)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment QT_QPA_PLATFORM=offscreen QUILLANE_STAGE_DIR=${QUILLANE_STAGE_DIR} ${ARG_ENV})
  if(QUILLANE_TEST_MERGED_INTO)
    list(APPEND environment QUILLANE_TEST_FILES=${QUILLANE_TEST_MERGED_FILES})
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  set(labels ${ARG_LABEL})
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
    list(APPEND labels alone)
    add_dependencies(quillane_alone_test_programs ${name})
  endif()
  if(ARG_EACH_CASE AND NOT ARG_COST)
    set(ARG_COST 5)
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  if(labels)
    list(APPEND properties LABELS ${labels})
  endif()
  if(ARG_EACH_CASE)
    set(cases_file ${CMAKE_CURRENT_BINARY_DIR}/${test_name}_cases.cmake)
    file(GENERATE OUTPUT ${cases_file} CONTENT
"set(quillane_cases_executable [==[$<TARGET_FILE:${name}>]==])
set(quillane_cases_list [==[$<TARGET_FILE_DIR:${name}>/${test_name}.cases]==])
set(quillane_cases_name [==[${test_name}]==])
set(quillane_cases_environment [==[${environment}]==])
set(quillane_cases_properties [==[${properties}]==])
set(quillane_cases_costs [==[${ARG_CASE_COSTS}]==])
set(quillane_cases_cmake [==[${CMAKE_COMMAND}]==])
include([==[${QUILLANE_CMAKE_DIR}/QuillaneTestCases.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${cases_file})
  else()
    add_test(NAME ${test_name} COMMAND ${name})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" ${properties})
  endif()
endfunction()

# quillane_benchmark(<name> SOURCES ... DEPS ...)
#   A Google Benchmark program in bench-bin/; defined only in an optimised build folder
#   (QUILLANE_BENCHMARKS, on in build-release/), so `if(TARGET <name>)` guards what goes with it.
#   `quillane_benchmarks` builds them all.
if(QUILLANE_BENCHMARKS)
  add_custom_target(quillane_benchmarks)
endif()
function(quillane_benchmark name)
  if(NOT benchmark_FOUND OR NOT QUILLANE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(quillane_benchmarks ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
