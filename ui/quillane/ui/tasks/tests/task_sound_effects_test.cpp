/*
 * Checks the order of the sound rotations, the account setting that silences them, and the writing
 * of the sound files. The fixture's play function only notes the path and finishes without
 * suspending, so a test can read the list right after each call. The file test needs no fixture
 * and works in a temporary folder.
 */
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The setting starts without a value, which counts as on. The effects object comes last because
// its lambdas use the two members above it.
struct SoundsFixture : ::testing::Test {
    QStringList played;
    std::optional<bool> setting;
    TaskSoundEffects sounds{{[this](QString path) -> QCoro::Task<> {
                                 played << path;
                                 co_return;
                             },
                             [this] { return setting; }}};
};

// Ten completions start at file 02, reach 10 with the ninth and wrap to 01 with the tenth.
// Reopening alternates 02, 01, 02, and the single created sound is its own successor.
TEST_F(SoundsFixture, EachRotationStartsWithItsSecondFileAndWraps) {
    for (int i = 0; i < 10; ++i) sounds.playTaskCompletedSound();
    ASSERT_EQ(played.size(), 10);
    EXPECT_EQ(played[0], "sfx/tasks/dir1-checkbox-on-02.wav");
    EXPECT_EQ(played[8], "sfx/tasks/dir1-checkbox-on-10.wav");
    EXPECT_EQ(played[9], "sfx/tasks/dir1-checkbox-on-01.wav");
    played.clear();
    for (int i = 0; i < 3; ++i) sounds.playTaskUncompletedSound();
    sounds.playTaskCreatedSound();
    sounds.playTaskCreatedSound();
    EXPECT_EQ(played, (QStringList{"sfx/tasks/dir1-checkbox-off-02.wav", "sfx/tasks/dir1-checkbox-off-01.wav",
                                   "sfx/tasks/dir1-checkbox-off-02.wav", "sfx/tasks/dir1-click-swipe-01.wav",
                                   "sfx/tasks/dir1-click-swipe-01.wav"}));
}

TEST_F(SoundsFixture, TheAccountSettingSilencesAllButTheSample) {
    setting = false;
    sounds.playTaskCompletedSound();
    sounds.playTaskUncompletedSound();
    sounds.playTaskCreatedSound();
    EXPECT_TRUE(played.isEmpty());
    // The sample is file 02 although a silenced completion came before it.
    sounds.playSoundEnabledSound();
    EXPECT_EQ(played, QStringList{"sfx/tasks/dir1-checkbox-on-02.wav"});
    setting = std::nullopt;
    sounds.playTaskCompletedSound();
    EXPECT_EQ(played.size(), 2) << "no stored setting counts as on";
}

TEST(TaskSoundAssetsTest, PrecachingWritesEveryFileAsAPlayableWaveOnce) {
    QTemporaryDir folder;
    QStringList all = task_sounds::uncompletedFiles() + task_sounds::completedFiles() + task_sounds::createdFiles();
    EXPECT_EQ(TaskSoundEffects::precacheSounds(folder.path()), all.size());
    for (const QString& path : all) {
        QFile file(folder.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("RIFF")) << path.toStdString();
        // Bytes 4 to 7 hold the RIFF size, which differs with the length of the tone, so the
        // comparison skips them.
        EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_GT(bytes.size(), 4000);
    }
    // Replaces the first file with text that is no wave at all: its surviving shows that a file's
    // presence decides, not its content.
    QFile mine(folder.filePath(all[0]));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("kept");
    mine.close();
    // A start that finds every file writes none, and one that misses a file writes only it.
    EXPECT_EQ(TaskSoundEffects::precacheSounds(folder.path()), 0);
    ASSERT_TRUE(QFile::remove(folder.filePath(all.last())));
    EXPECT_EQ(TaskSoundEffects::precacheSounds(folder.path()), 1);
    EXPECT_TRUE(QFileInfo(folder.filePath(all.last())).isFile());
    QFile again(folder.filePath(all[0]));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("kept"));
}

}  // namespace
}  // namespace quillane
