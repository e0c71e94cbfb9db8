# The layering check: every project include of a source file must point to its own folder's
# layer or one below it. Run as a CTest test (`layering`) or by hand:
#   cmake -DQUILLANE_ROOT=<checkout> -P cmake/check_layers.cmake
# It prints every offending include as "<file>: <folder> includes <header>, ..." and fails when
# there is one, or when a source folder has no layer in the table below.
#
# The table: a folder prefix and the folder prefixes its files may include (its own prefix is
# always allowed). A file takes the row of the longest prefix that matches its path.
set(QUILLANE_LAYERS
  "tests/support/="
  "kit/=kit/"
  # The UI program's base libraries.
  "ui/zyn_=kit/ ui/zyn_ ui/nlp/"
  "ui/nlp/=kit/ ui/zyn_ ui/nlp/"
  # The window shell's client: the records of its channels, which the main window names.
  "ui/panecraft/=kit/"
  # The UI program's infrastructure, then its services and their wiring, then everything else
  # of the UI program (screens and features) on top.
  "ui/quillane/l10n/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/"
  "ui/quillane/utils/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/"
  "ui/quillane/database/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/"
  "ui/quillane/ipc/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/"
  "ui/quillane/business_logic/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/ ui/quillane/di/"
  "ui/quillane/di/=kit/ ui/zyn_ ui/nlp/ ui/panecraft/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/ ui/quillane/business_logic/"
  # The app's own components: over the base libraries and the infrastructure, never the screens
  # they serve.
  "ui/quillane/design_system/=kit/ ui/zyn_ ui/nlp/ ui/quillane/l10n/ ui/quillane/utils/ ui/quillane/database/ ui/quillane/ipc/"
  "ui/=kit/ ui/"
  # The app's gallery is a program that stands above what it shows (the design system and the
  # screens' blocks): like the executables below, it joins the native plug-ins to its window
  # engine, so that its drag-and-drop page drags through the native side.
  "ui/quillane/gallery/=kit/ ui/ plugins/"
  # The native side: the window shell, the host library, the native plug-ins. Never ui/.
  "host/panecraft/=kit/"
  "host/=kit/ host/ plugins/"
  "plugins/=kit/ host/ plugins/"
  # The stand-in backend speaks only the wire: the wire messages and general kit code.
  "devserver/=kit/ ui/zyn_proto/"
  # The executables, the cross-process tests and the benchmarks join everything.
  "app/=kit/ ui/ host/ plugins/"
  "tests/e2e/=kit/ ui/ host/ plugins/ devserver/testing/ tests/support/"
  # The sound tests and their private sound server.
  "tests/audio/=kit/ ui/ host/ plugins/ tests/support/ tests/audio/"
  # The talk set-up over the real permissions plug-in.
  "tests/talk/=kit/ ui/ host/ plugins/ tests/support/"
  # The native clients with the native-extension stand-in on a private X server.
  "tests/native_clients/=kit/ ui/ host/ plugins/ tests/support/"
  "bench/=kit/ ui/ host/ plugins/ devserver/testing/ tests/support/ tests/audio/"
)
# Tests and their helpers (files in a tests/ or testing/ folder) may also use the test support: the test main and the launcher
# of the real stand-in backend (which depends on nothing of the project).
set(QUILLANE_TEST_SUPPORT tests/support/ devserver/testing/)
# A gallery (a folder named gallery/ at any depth) is a program that shows the library it sits in,
# or several: it stands above what it shows, so nothing but a gallery may include its files (a
# gallery may build on another's pages).
set(QUILLANE_GALLERY_REGEX "(^|/)gallery/")
set(QUILLANE_SOURCE_FOLDERS kit ui host plugins devserver app tests bench)

if(NOT QUILLANE_ROOT)
  message(FATAL_ERROR "check_layers: set QUILLANE_ROOT to the checkout")
endif()
get_filename_component(QUILLANE_ROOT "${QUILLANE_ROOT}" REALPATH)

set(globs)
foreach(folder IN LISTS QUILLANE_SOURCE_FOLDERS)
  foreach(ext h hpp cpp cc c inc)
    list(APPEND globs ${QUILLANE_ROOT}/${folder}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE sources RELATIVE ${QUILLANE_ROOT} ${globs})
list(SORT sources)

set(problems 0)
foreach(source IN LISTS sources)
  # The row of the longest matching prefix.
  set(row_prefix "")
  set(row_allowed "")
  foreach(entry IN LISTS QUILLANE_LAYERS)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} prefix)
    math(EXPR rest "${eq} + 1")
    string(SUBSTRING "${entry}" ${rest} -1 allowed)
    string(LENGTH "${prefix}" len)
    string(LENGTH "${row_prefix}" row_len)
    string(FIND "${source}" "${prefix}" at)
    if(at EQUAL 0 AND len GREATER row_len)
      set(row_prefix "${prefix}")
      set(row_allowed "${allowed}")
    endif()
  endforeach()
  if(row_prefix STREQUAL "")
    message("${source}: its folder has no layer in cmake/check_layers.cmake")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  separate_arguments(row_allowed UNIX_COMMAND "${row_allowed}")
  list(APPEND row_allowed "${row_prefix}")
  if(source MATCHES "(^|/)(tests|testing)/")
    list(APPEND row_allowed ${QUILLANE_TEST_SUPPORT})
  endif()

  get_filename_component(source_dir ${source} DIRECTORY)
  file(STRINGS ${QUILLANE_ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    # A project header is named from the root; a relative one resolves against the file's folder.
    set(target "")
    foreach(folder IN LISTS QUILLANE_SOURCE_FOLDERS)
      string(FIND "${header}" "${folder}/" at)
      if(at EQUAL 0)
        set(target "${header}")
      endif()
    endforeach()
    if(target STREQUAL "" AND line MATCHES "\"")
      get_filename_component(resolved "${QUILLANE_ROOT}/${source_dir}/${header}" ABSOLUTE)
      if(EXISTS "${resolved}")
        file(RELATIVE_PATH target "${QUILLANE_ROOT}" "${resolved}")
      endif()
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    set(ok FALSE)
    foreach(prefix IN LISTS row_allowed)
      string(FIND "${target}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(ok AND target MATCHES "${QUILLANE_GALLERY_REGEX}" AND NOT source MATCHES "${QUILLANE_GALLERY_REGEX}")
      message("${source}: ${row_prefix} includes ${target}, a gallery program's file, which stands above what it shows")
      math(EXPR problems "${problems} + 1")
      continue()
    endif()
    if(NOT ok)
      message("${source}: ${row_prefix} includes ${target}, which is not in its layer or below")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(problems GREATER 0)
  message(FATAL_ERROR "layering: ${problems} include(s) point upward or sideways (${count} files checked)")
endif()
message("layering: ${count} files checked, every include points to its layer or below")
