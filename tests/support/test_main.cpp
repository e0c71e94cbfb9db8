// The main function of every test executable: GoogleTest inside a Qt application object, so
// that timers, sockets and (for widget tests) windows work on the test's thread.
#include <gtest/gtest.h>

#ifdef QUILLANE_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
