// The main function of every test executable: GoogleTest inside a Qt application object, so
// that timers, sockets and (for widget tests) windows work on the test's thread.
//
// Several test programs of a folder may be linked as one executable (quillane_test in
// cmake/QuillaneHelpers.cmake); each still runs as a test of its own, which names its source files
// in QUILLANE_TEST_FILES (paths from the checkout's root, separated by ':'). Then only the cases
// defined in those files run, unless a filter is given on the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef QUILLANE_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

std::vector<std::string> splitFiles(std::string_view list) {
    std::vector<std::string> files;
    while (!list.empty()) {
        const auto end = list.find(':');
        const auto file = list.substr(0, end);
        if (!file.empty()) files.emplace_back(file);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return files;
}

// Whether `path` (as the compiler saw it: absolute, or relative to the build folder) is the
// checkout's file `file`.
bool isFile(std::string_view path, std::string_view file) {
    if (path == file) return true;
    return path.size() > file.size() && path.ends_with(file) && path[path.size() - file.size() - 1] == '/';
}

// Restricts the run to the cases of the named files; false when none of them defines a case.
bool filterToFiles(const std::vector<std::string>& files) {
    std::string filter;
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int suiteIndex = 0; suiteIndex < unit.total_test_suite_count(); ++suiteIndex) {
        const auto& suite = *unit.GetTestSuite(suiteIndex);
        for (int caseIndex = 0; caseIndex < suite.total_test_count(); ++caseIndex) {
            const auto& info = *suite.GetTestInfo(caseIndex);
            for (const auto& file : files) {
                if (!isFile(info.file(), file)) continue;
                if (!filter.empty()) filter += ':';
                filter += std::string(suite.name()) + '.' + info.name();
                break;
            }
        }
    }
    if (filter.empty()) return false;
    GTEST_FLAG_SET(filter, filter);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* list = std::getenv("QUILLANE_TEST_FILES"); list && GTEST_FLAG_GET(filter) == "*") {
        if (!filterToFiles(splitFiles(list))) {
            std::fprintf(stderr, "No test case is defined in the files of QUILLANE_TEST_FILES: %s\n", list);
            return 1;
        }
    }
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
