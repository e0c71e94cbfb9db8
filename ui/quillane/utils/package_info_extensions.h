#pragma once

#include <QString>

namespace quillane {

class PackageInfoExtensions {
public:
    // "<version>+<build number>" of the application, for example 2.14.0+1234; both are fixed
    // when the program is built.
    static QString versionName();
};

}  // namespace quillane
