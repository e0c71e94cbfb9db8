# Shows that the layering check fails on upward includes: builds small trees under WORK_DIR, runs
# check_layers.cmake on each and compares its verdict and its report with what each tree holds.
#   cmake -DWORK_DIR=<scratch folder> -P cmake/check_layers_test.cmake
if(NOT WORK_DIR)
  message(FATAL_ERROR "check_layers_test: set WORK_DIR")
endif()
set(checker ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set(failures 0)

# run_case(<name> <expect: pass|fail> <expected report lines ...> FILES <path> <content> ...)
function(run_case name expect)
  cmake_parse_arguments(ARG "" "" "REPORT;FILES" ${ARGN})
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  list(LENGTH ARG_FILES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_FILES ${i} path)
    list(GET ARG_FILES ${j} content)
    file(WRITE ${root}/${path} "${content}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DQUILLANE_ROOT=${root} -P ${checker}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  set(ok TRUE)
  if(expect STREQUAL "pass" AND NOT status EQUAL 0)
    set(ok FALSE)
  elseif(expect STREQUAL "fail" AND status EQUAL 0)
    set(ok FALSE)
  endif()
  foreach(line IN LISTS ARG_REPORT)
    string(FIND "${report}" "${line}" at)
    if(at EQUAL -1)
      set(ok FALSE)
    endif()
  endforeach()
  if(NOT ok)
    message("case ${name}: expected to ${expect} with ${ARG_REPORT}; status ${status}, report:\n${report}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

# Downward includes only, relative ones too: the check passes.
run_case(downward pass
  REPORT "3 files checked"
  FILES
    kit/async/stream.h "#include <vector>"
    kit/codec/value.h "#include \"kit/async/stream.h\"\n#include \"detail.h\""
    host/panecraft/shell/context.h "#include \"kit/codec/value.h\"\n#include <QtCore/QString>")
run_case(detail_present pass
  FILES
    kit/codec/value.h "#include \"detail.h\""
    kit/codec/detail.h "#include \"../async/clock.h\""
    kit/async/clock.h "// empty")

# kit reaching into host/, host into ui/, ui into host/, a relative climb out of kit/: each is
# reported with the file and the header.
run_case(upward fail
  REPORT
    "kit/engine/channels.cpp: kit/ includes host/panecraft/codec/value.h"
    "host/common/app_state.h: host/ includes ui/quillane/di/run_app/run_app.h"
    "ui/quillane/ipc/ipc_message.h: ui/quillane/ipc/ includes host/panecraft/codec/value.h"
    "kit/json/reader.h: kit/ includes ui/zyn_utils/date.h"
    "4 include(s) point upward"
  FILES
    kit/engine/channels.cpp "#include \"host/panecraft/codec/value.h\""
    host/panecraft/codec/value.h "// empty"
    host/common/app_state.h "#include \"ui/quillane/di/run_app/run_app.h\""
    ui/quillane/di/run_app/run_app.h "// empty"
    ui/quillane/ipc/ipc_message.h "#include \"host/panecraft/codec/value.h\""
    kit/json/reader.h "#include \"../../ui/zyn_utils/date.h\""
    ui/zyn_utils/date.h "// empty")

# Inside the UI program the order holds too: a base library may not include the app's services.
run_case(ui_order fail
  REPORT "ui/zyn_utils/date.h: ui/zyn_ includes ui/quillane/business_logic/x.h"
  FILES
    ui/zyn_utils/date.h "#include \"ui/quillane/business_logic/x.h\""
    ui/quillane/business_logic/x.h "#include \"ui/zyn_utils/date.h\"")

# A test may use the stand-in's launcher; the library beside it may not.
run_case(test_support fail
  REPORT "kit/phoenix/socket.cpp: kit/ includes devserver/testing/dev_server_process.h"
         "1 include(s) point upward"
  FILES
    kit/phoenix/tests/socket_test.cpp "#include \"devserver/testing/dev_server_process.h\""
    kit/phoenix/socket.cpp "#include \"devserver/testing/dev_server_process.h\""
    devserver/testing/dev_server_process.h "// empty")

# The design system serves the screens and includes none of them; a gallery shows both and stands
# above them: it may include the screens and another gallery's pages, and nothing else includes it.
run_case(gallery_above fail
  REPORT "ui/quillane/design_system/components/chip.h: ui/quillane/design_system/ includes ui/quillane/ui/common/block.h"
         "ui/quillane/ui/common/block.h: ui/ includes ui/quillane/gallery/page.h, a gallery program's file"
         "2 include(s) point upward"
  FILES
    ui/quillane/design_system/components/chip.h "#include \"ui/quillane/ui/common/block.h\""
    ui/quillane/ui/common/block.h "#include \"ui/quillane/gallery/page.h\""
    ui/quillane/gallery/page.h "#include \"ui/quillane/ui/common/block.h\"\n#include \"ui/zyn_design/gallery/pages.h\""
    ui/quillane/gallery/main.cpp "#include \"page.h\"\n#include \"ui/quillane/design_system/components/chip.h\""
    ui/zyn_design/gallery/pages.h "#include \"ui/zyn_design/theme.h\""
    ui/zyn_design/theme.h "// empty")

# A folder the table does not know fails until it is given a layer.
run_case(unknown_folder fail
  REPORT "tests/scratch/a.h: its folder has no layer"
  FILES tests/scratch/a.h "// empty")

if(failures GREATER 0)
  message(FATAL_ERROR "check_layers_test: ${failures} case(s) failed")
endif()
message("check_layers_test: every case gave the expected verdict and report")
