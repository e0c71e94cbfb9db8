#pragma once

// The short sounds of task actions: creating a task from the top row, completing it and
// reopening it, each the next file of a small rotation, played through the audio service unless
// the account has sounds switched off. One per engine, in its container.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillane {

// An ordered list of asset paths and the position last played: the next file after the current
// one, wrapping, so a fresh rotation starts with its second file.
class SoundRotation {
public:
    explicit SoundRotation(QStringList files) : files_(std::move(files)) {}
    QString next();
    const QStringList& files() const { return files_; }

private:
    QStringList files_;
    std::optional<int> current_;
};

namespace task_sounds {
QStringList createdFiles();
QStringList uncompletedFiles();
QStringList completedFiles();
}  // namespace task_sounds

class TaskSoundEffects {
public:
    struct Services {
        // Plays an asset path below the sound assets' folder.
        std::function<QCoro::Task<>(QString assetPath)> playSoundEffect;
        // The account's sound setting; none (no stored value) counts as on.
        std::function<std::optional<bool>()> soundEnabled;
    };

    explicit TaskSoundEffects(Services services);

    // Each returns at once; playing is fire-and-forget (a failure is reported, never thrown).
    void playTaskCreatedSound();
    void playTaskCompletedSound();
    void playTaskUncompletedSound();
    // The sample after sounds were switched on: plays whatever the setting says.
    void playSoundEnabledSound();

    // Writes every file of the three rotations below `assetsFolder` (reopened, completed, then
    // created), each a short tone of its own, unless it is there already: only a missing file's
    // tone is synthesized. Run once at start; answers the number of files written.
    static int precacheSounds(const QString& assetsFolder);

private:
    bool enabled() const;
    void play(const QString& path);

    Services services_;
    SoundRotation created_;
    SoundRotation uncompleted_;
    SoundRotation completed_;
};

}  // namespace quillane
