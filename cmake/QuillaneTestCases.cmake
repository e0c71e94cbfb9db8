# Read by CTest (a TEST_INCLUDE_FILES entry that quillane_test writes for an EACH_CASE executable):
# registers every GoogleTest case of the executable as a test of its own, named
# <executable>.<Suite>.<Case> and run with --gtest_filter, so that `ctest -j` runs the cases of
# one long executable side by side and `--repeat until-pass` repeats only the case that failed.
# The including file sets quillane_cases_executable, quillane_cases_name,
# quillane_cases_environment and quillane_cases_properties, quillane_cases_costs (entries
# <Suite.Case>=<seconds>: a case's own COST in place of the one in the properties) and
# quillane_cases_cmake (the cmake that lists the cases with the test environment).
#
# The list (quillane_cases_list: the test's own, for a merged executable holds several programs)
# is read from the executable when it is newer than the list kept beside it. An
# executable that is not built, or that cannot list its cases, stays one test, which then fails
# with what the executable said.
set(list_file "${quillane_cases_list}")
set(cases "")
if(EXISTS "${quillane_cases_executable}")
  if(NOT EXISTS "${list_file}" OR "${quillane_cases_executable}" IS_NEWER_THAN "${list_file}")
    execute_process(
      COMMAND "${quillane_cases_cmake}" -E env ${quillane_cases_environment}
              "${quillane_cases_executable}" --gtest_list_tests
      OUTPUT_VARIABLE listed
      RESULT_VARIABLE listed_result
      TIMEOUT 60)
    if(listed_result EQUAL 0)
      file(WRITE "${list_file}" "${listed}")
    else()
      file(REMOVE "${list_file}")
    endif()
  endif()
  if(EXISTS "${list_file}")
    file(STRINGS "${list_file}" lines)
    set(suite "")
    foreach(line IN LISTS lines)
      # "Suite." (with "  # TypeParam = ..." after a typed suite), then "  Case" lines (with
      # "  # GetParam() = ..." after a parameterised case).
      string(REGEX REPLACE "  #.*" "" line "${line}")
      if(line MATCHES "^([^ ]+\\.)$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
        set(case "${suite}${CMAKE_MATCH_1}")
        if(NOT case MATCHES "(^|\\.|/)DISABLED_")
          list(APPEND cases "${case}")
        endif()
      endif()
    endforeach()
  endif()
endif()

if(cases STREQUAL "")
  add_test("${quillane_cases_name}" "${quillane_cases_executable}")
  set_tests_properties("${quillane_cases_name}" PROPERTIES
    ENVIRONMENT "${quillane_cases_environment}" ${quillane_cases_properties})
else()
  foreach(case IN LISTS cases)
    add_test("${quillane_cases_name}.${case}" "${quillane_cases_executable}" "--gtest_filter=${case}")
    set(own_cost "")
    foreach(entry IN LISTS quillane_cases_costs)
      if(entry MATCHES "^([^=]+)=([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL case)
        set(own_cost COST ${CMAKE_MATCH_2})
      endif()
    endforeach()
    # A later COST replaces the one of the properties.
    set_tests_properties("${quillane_cases_name}.${case}" PROPERTIES
      ENVIRONMENT "${quillane_cases_environment}" ${quillane_cases_properties} ${own_cost})
  endforeach()
  foreach(entry IN LISTS quillane_cases_costs)
    string(REGEX REPLACE "=.*" "" costed "${entry}")
    list(FIND cases "${costed}" found)
    if(found EQUAL -1)
      message(WARNING "${quillane_cases_name} has no case ${costed} (CASE_COSTS)")
    endif()
  endforeach()
endif()
