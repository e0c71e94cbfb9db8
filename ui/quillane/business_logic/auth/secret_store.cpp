/*
 * Reads and replaces the whole JSON file on each call: read, write and remove start from load, and
 * changes go out through store. Both keep known_ equal to the last good content, from which
 * writeBack can recreate a vanished file.
 */
#include "ui/quillane/business_logic/auth/secret_store.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/private_file.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace quillane {

kit::Json FileSecretStore::load() const {
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // Only a missing file counts as empty; any other stat failure throws, so write cannot
        // replace a file it was unable to read.
        if (errno == ENOENT) return kit::Json::object();
        throw kit::StateError(QStringLiteral("Cannot read the secrets file %1").arg(path_));
    }
    if (!S_ISREG(info.st_mode)) throw kit::StateError(QStringLiteral("The secrets file %1 is not a file").arg(path_));
    // Any group or other bit refuses the file: 0640 leaves 0040 and throws, 0600 leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw kit::StateError(QStringLiteral("The secrets file %1 may be read by others; refusing it").arg(path_));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) throw kit::StateError(QStringLiteral("Cannot read the secrets file %1").arg(path_));
    kit::Json values;
    try {
        values = kit::parseJson(file.readAll());
    } catch (const kit::FormatException&) {
        throw kit::StateError(QStringLiteral("The secrets file %1 is not readable").arg(path_));
    }
    if (!values.is_object()) throw kit::StateError(QStringLiteral("The secrets file %1 is not readable").arg(path_));
    // Set only after every check has passed, so a damaged file never displaces the remembered
    // secrets.
    known_ = values;
    return values;
}

void FileSecretStore::store(const kit::Json& values) const {
    if (!replacePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(values))))
        throw kit::StateError(QStringLiteral("Could not write the secrets file %1").arg(path_));
    known_ = values;
}

void FileSecretStore::writeBack() {
    if (known_.empty() || QFile::exists(path_)) return;
    try {
        store(known_);
    } catch (const kit::StateError&) {
        // The folder cannot take it either; the next write tries again.
    }
}

QCoro::Task<std::optional<QString>> FileSecretStore::read(QString key) {
    const kit::Json values = load();
    const auto found = values.find(key.toStdString());
    // A value that is not a string reads as absent.
    if (found == values.end() || !found->is_string()) co_return std::nullopt;
    co_return QString::fromStdString(found->get<std::string>());
}

QCoro::Task<> FileSecretStore::write(QString key, QString value) {
    // Loading first keeps the other keys, since store replaces the entire file.
    kit::Json values = load();
    values[key.toStdString()] = value.toStdString();
    store(values);
    co_return;
}

QCoro::Task<> FileSecretStore::remove(QString key) {
    kit::Json values = load();
    // An absent key leaves the file untouched, and none is created.
    if (!values.contains(key.toStdString())) co_return;
    values.erase(key.toStdString());
    store(values);
}

}  // namespace quillane
