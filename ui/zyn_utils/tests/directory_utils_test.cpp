#include "ui/zyn_utils/directory_utils.h"

#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zyn {
namespace {

// Points the XDG data home, below which the application data folder lies, at a fresh folder.
class DirectoryUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        hadPrevious_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    }
    void TearDown() override {
        if (hadPrevious_) {
            qputenv("XDG_DATA_HOME", previous_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }

    QTemporaryDir home_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

TEST_F(DirectoryUtilsTest, CreatesTheApplicationDataFolderOnce) {
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
    ASSERT_TRUE(expected.startsWith(home_.path() + u'/'));
    ASSERT_FALSE(QDir(expected).exists());

    const QString first = DirectoryUtils::createFolder();
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(first.endsWith(u'/'));
    ASSERT_TRUE(QDir(first).exists());

    // A second call finds the folder and leaves its contents alone.
    QFile marker(first + "marker");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(DirectoryUtils::createFolder(), first);
    EXPECT_TRUE(QFile::exists(first + "marker"));
}

TEST_F(DirectoryUtilsTest, ReportsAFolderThatCannotBeCreated) {
    // A regular file where a parent folder should be.
    const QString blocker = home_.path() + "/blocked";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", blocker.toUtf8());
    try {
        DirectoryUtils::createFolder();
        ADD_FAILURE() << "expected FileSystemException";
    } catch (const FileSystemException& error) {
        EXPECT_EQ(error.message(), "Creation failed");
        EXPECT_TRUE(error.path().startsWith(blocker + u'/'));
        EXPECT_FALSE(error.osError().isEmpty());
        EXPECT_EQ(error.typeName(), "FileSystemException");
    }
}

TEST_F(DirectoryUtilsTest, HasNoContainerFolderOnTheDesktop) {
    EXPECT_EQ(DirectoryUtils::createContainerFolder(), std::nullopt);
}

}  // namespace
}  // namespace zyn
