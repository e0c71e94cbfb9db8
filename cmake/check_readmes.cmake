# Every source folder says what it owns: a folder with a CMakeLists.txt (a library, a program, or
# a group of them) has a README.md, but for a library's tests/ and testing/ folders (the library's
# README says what they hold) and the benchmark programs (bench/README.md describes each). Run as a CTest test (`folder_readmes`) or by hand:
#   cmake -DQUILLANE_ROOT=<checkout> -P cmake/check_readmes.cmake
# It prints every folder without one and fails when there is one.
if(NOT QUILLANE_ROOT)
  message(FATAL_ERROR "check_readmes: set QUILLANE_ROOT to the checkout")
endif()
get_filename_component(QUILLANE_ROOT "${QUILLANE_ROOT}" REALPATH)
set(missing 0)
set(count 0)
foreach(top kit ui host plugins devserver app tests bench)
  file(GLOB_RECURSE lists RELATIVE ${QUILLANE_ROOT} ${QUILLANE_ROOT}/${top}/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(folder ${list} DIRECTORY)
    # A tests/ or testing/ folder beside a library is its library's (its README says so); the
    # test programs of their own under the top-level tests/ have one each.
    string(REGEX REPLACE "^tests/" "" inner "${folder}")
    if(folder STREQUAL "tests" OR inner MATCHES "(^|/)(tests|testing)(/|$)" OR folder MATCHES "^bench/.")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    if(NOT EXISTS ${QUILLANE_ROOT}/${folder}/README.md)
      message("${folder}: no README.md saying what the folder owns")
      math(EXPR missing "${missing} + 1")
    endif()
  endforeach()
endforeach()
if(missing GREATER 0)
  message(FATAL_ERROR "folder_readmes: ${missing} source folder(s) without a README.md (${count} checked)")
endif()
message("folder_readmes: ${count} source folders checked, each has its README.md")
