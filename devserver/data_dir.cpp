/*
 * Creates the data folder and keeps random secrets in it as hex text files. secret() tries an
 * exclusive create first: success means a new secret is written and returned, while EEXIST sends
 * it to readExisting() for the stored one. ensure() has to come before secret(), since open() does
 * not create missing folders.
 */
#include "devserver/data_dir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace devserver {
namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QByteArray readExisting(const QString& path, int size) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0)
        fail(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fail(QStringLiteral("%1 may be read by others (mode %2); make it 0600")
                 .arg(path)
                 .arg(info.st_mode & 0777, 3, 8, QChar(u'0')));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(path));
    // fromHex skips characters that are not hex digits, so the decoded length checked next is what
    // catches a cut-off file: 32 bytes need 64 digits.
    const QByteArray content = QByteArray::fromHex(file.readAll().trimmed());
    if (content.size() != size) fail(QStringLiteral("%1 does not hold a valid secret").arg(path));
    return content;
}

}  // namespace

void DataDir::ensure() const {
    if (!QDir().mkpath(path_)) fail(QStringLiteral("cannot create the data folder %1").arg(path_));
    ::chmod(QFile::encodeName(path_).constData(), 0700);
}

QString DataDir::file(const QString& name) const { return QDir(path_).filePath(name); }

QByteArray DataDir::secret(const QString& name, int size) const {
    const QString path = file(name);
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the existence check and the creation one step, so two servers starting together
    // cannot both write the secret.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return readExisting(path, size);
        fail(QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QByteArray text = bytes.toHex() + '\n';
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    // A partly written file would be found by the next call and rejected for its length, so it is
    // removed.
    if (!written) {
        ::unlink(native.constData());
        fail(QStringLiteral("cannot write %1").arg(path));
    }
    return bytes;
}

}  // namespace devserver
