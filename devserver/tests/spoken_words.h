#pragma once

// Words spoken by a speech synthesiser (Debian's flite, its "slt" voice: 16-bit mono at 16000
// Hz), as the stand-in's recogniser takes them: half a second of silence, the words, then a
// second of silence, so that the pause ends the utterance.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace devserver::tests {

inline std::optional<QByteArray> spokenWords(const QString& text) {
    QTemporaryDir folder;
    if (!folder.isValid()) return std::nullopt;
    const QString file = folder.filePath(QStringLiteral("words.wav"));
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-t"), text, QStringLiteral("-o"), file});
    if (!flite.waitForFinished(30'000) || flite.exitStatus() != QProcess::NormalExit || flite.exitCode() != 0) return std::nullopt;
    QFile wav(file);
    if (!wav.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = wav.readAll();
    // The samples follow the "data" chunk's name and size.
    const qsizetype data = bytes.indexOf("data", 12);
    if (bytes.left(4) != "RIFF" || data < 0) return std::nullopt;
    constexpr int kSecond = 32000;
    return QByteArray(kSecond / 2, '\0') + bytes.mid(data + 8) + QByteArray(kSecond, '\0');
}

}  // namespace devserver::tests
