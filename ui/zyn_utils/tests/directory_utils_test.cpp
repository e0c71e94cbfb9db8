#include "ui/zyn_utils/directory_utils.h"

#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>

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

// The permission bits of a path, as stat gives them.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return mode_t(-1);
    return info.st_mode & 07777;
}

// Sets the process's umask for the scope (the usual 022, which leaves new folders 0755).
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

TEST_F(DirectoryUtilsTest, AMissingDataHomeAndEveryFolderMadeBelowItAreTheOwnersOnly) {
    const UmaskScope umask(022);
    const QString dataHome = home_.path() + "/fresh/share";
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QString folder = DirectoryUtils::createFolder();
    ASSERT_TRUE(folder.startsWith(dataHome + u'/'));
    // Every folder the call made, from the first one missing down to the application's own.
    QStringList made;
    for (QString path = QDir::cleanPath(folder); path != home_.path(); path = QFileInfo(path).path()) made.prepend(path);
    ASSERT_GE(made.size(), 3);
    for (const QString& path : made) EXPECT_EQ(modeOf(path), mode_t(0700)) << path.toStdString();

    // A folder that exists keeps its bits; only what is missing below it is made.
    const QString shared = home_.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    EXPECT_EQ(DirectoryUtils::createPrivateFolders(shared + "/a/b"), QString());
    EXPECT_EQ(modeOf(shared), mode_t(0755));
    EXPECT_EQ(modeOf(shared + "/a"), mode_t(0700));
    EXPECT_EQ(modeOf(shared + "/a/b"), mode_t(0700));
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
