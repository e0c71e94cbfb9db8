/*
 * Picks sound files for task events in rotation and synthesizes the WAV files behind those picks.
 * The lists in task_sounds feed both the rotations and precacheSounds, so a path handed to the
 * player is the same relative path that was written under the assets folder. Playback is started
 * detached, so callers neither wait for it nor get a result.
 */
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/messages/wave_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <numbers>

namespace quillane {

QString SoundRotation::next() {
    // An empty list yields a null string. Otherwise the index moves on by one and wraps: with two
    // files and current_ at 1, index becomes 2 and returns to 0. While current_ is unset, counting
    // starts from 0, so a list of several files begins at index 1.
    if (files_.isEmpty()) return {};
    int index = current_.value_or(0) + 1;
    if (index >= files_.size()) index = 0;
    current_ = index;
    return files_[index];
}

namespace task_sounds {

QStringList createdFiles() { return {QStringLiteral("sfx/tasks/dir1-click-swipe-01.wav")}; }

QStringList uncompletedFiles() {
    return {QStringLiteral("sfx/tasks/dir1-checkbox-off-01.wav"), QStringLiteral("sfx/tasks/dir1-checkbox-off-02.wav")};
}

QStringList completedFiles() {
    QStringList files;
    // The number is padded to two digits: 1 gives "01", 10 stays "10".
    for (int i = 1; i <= 10; ++i) files << QStringLiteral("sfx/tasks/dir1-checkbox-on-%1.wav").arg(i, 2, 10, QLatin1Char('0'));
    return files;
}

}  // namespace task_sounds

TaskSoundEffects::TaskSoundEffects(Services services)
    : services_(std::move(services)),
      created_(task_sounds::createdFiles()),
      uncompleted_(task_sounds::uncompletedFiles()),
      completed_(task_sounds::completedFiles()) {}

// A missing callback or an unset preference both count as enabled.
bool TaskSoundEffects::enabled() const { return !services_.soundEnabled || services_.soundEnabled().value_or(true); }

void TaskSoundEffects::play(const QString& path) {
    if (services_.playSoundEffect) kit::startDetached(services_.playSoundEffect(path));
}

void TaskSoundEffects::playTaskCreatedSound() {
    if (enabled()) play(created_.next());
}

void TaskSoundEffects::playTaskCompletedSound() {
    if (enabled()) play(completed_.next());
}

void TaskSoundEffects::playTaskUncompletedSound() {
    if (enabled()) play(uncompleted_.next());
}

// Skips the enabled() check, and advances the same rotation as playTaskCompletedSound.
void TaskSoundEffects::playSoundEnabledSound() { play(completed_.next()); }

namespace {

// A 16-bit mono PCM WAV at 44.1 kHz: a soft tone that rises (completion), falls (reopening) or
// sweeps quickly (creation), with a short attack and an exponential decay so it clicks nowhere.
QByteArray toneWav(double startHz, double endHz, double seconds) {
    constexpr int rate = 44100;
    const int frames = static_cast<int>(seconds * rate);
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = static_cast<double>(i) / frames;
        const double hz = startHz + (endHz - startHz) * progress;
        // The phase is summed per sample because the frequency changes along the tone; multiplying
        // the current frequency by the elapsed time would bend the sweep.
        phase += 2 * std::numbers::pi * hz / rate;
        const double attack = std::min(1.0, t / 0.004);
        const double envelope = attack * std::exp(-t * 18.0);
        const double sample = 0.35 * envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767)), pcm.data() + i * 2);
    }
    return pcm16MonoWav(pcm, rate);
}

// The file written with the tone that `tone` synthesizes, unless it is there already (then no
// tone is made: every start after the first finds them all). Whether it was written.
bool writeIfMissing(const QString& folder, const QString& path, const std::function<QByteArray()>& tone) {
    const QString file = QDir(folder).filePath(path);
    if (QFileInfo(file).isFile()) return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The target appears only on commit, so an interrupted write leaves no partial file that the
    // check above would take for a finished one.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(tone());
    return out.commit();
}

}  // namespace

int TaskSoundEffects::precacheSounds(const QString& assetsFolder) {
    int written = 0;
    const QStringList off = task_sounds::uncompletedFiles();
    // Each variant is shifted in pitch: the second file falls from 620 to 400 Hz.
    for (int i = 0; i < off.size(); ++i)
        written += writeIfMissing(assetsFolder, off[i], [i] { return toneWav(660 - 40 * i, 440 - 40 * i, 0.18); });
    const QStringList on = task_sounds::completedFiles();
    for (int i = 0; i < on.size(); ++i)
        written += writeIfMissing(assetsFolder, on[i], [i] { return toneWav(880 + 30 * i, 1320 + 30 * i, 0.22); });
    for (const QString& path : task_sounds::createdFiles()) written += writeIfMissing(assetsFolder, path, [] { return toneWav(1200, 700, 0.12); });
    // Counts only files written by this call; those already there or failing add 0.
    return written;
}

}  // namespace quillane
