/*
 * Joins two build macros at compile time, so both must be string literals; a missing one stops the
 * build.
 */
#include "ui/quillane/utils/package_info_extensions.h"

#ifndef QUILLANE_VERSION
#error "QUILLANE_VERSION must be defined by the build"
#endif
#ifndef QUILLANE_BUILD_NUMBER
#error "QUILLANE_BUILD_NUMBER must be defined by the build"
#endif

namespace quillane {

QString PackageInfoExtensions::versionName() {
    return QStringLiteral(QUILLANE_VERSION "+" QUILLANE_BUILD_NUMBER);
}

}  // namespace quillane
