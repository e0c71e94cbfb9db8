#include "ui/zyn_utils/directory_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>

namespace zyn {
namespace {

constexpr char kCreationFailed[] = "Creation failed";

}  // namespace

FileSystemException::FileSystemException(QString message, QString path, QString osError)
    : kit::Exception(std::move(message)), path_(std::move(path)), osError_(std::move(osError)) {}

QString FileSystemException::typeName() const { return QStringLiteral("FileSystemException"); }

QString DirectoryUtils::createPrivateFolders(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // The missing folders, outermost last; each is then made with mkdir's own mode, so no folder
    // is ever visible with wider bits (a chmod after the fact would leave that window open).
    QStringList missing;
    for (QString folder = absolute; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (QFileInfo(folder).path() == folder) break;
    }
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST) return QString::fromLocal8Bit(std::strerror(errno));
    }
    return QFileInfo(absolute).isDir() ? QString() : QStringLiteral("Not a directory");
}

QString DirectoryUtils::createFolder() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
    const std::filesystem::path folder(path.toStdString());
    const QString osError = createPrivateFolders(path);
    if (!osError.isEmpty()) throw FileSystemException(QString::fromLatin1(kCreationFailed), path, osError);
    std::error_code error;
    // The folder holds the user's database, preferences and reports: only its owner may enter
    // it, also when an earlier build created it with wider bits.
    using std::filesystem::perms;
    const auto current = std::filesystem::status(folder, error).permissions();
    if (!error && (current & (perms::group_all | perms::others_all)) != perms::none) {
        std::filesystem::permissions(folder, perms::owner_all, std::filesystem::perm_options::replace, error);
    }
    return path;
}

std::optional<QString> DirectoryUtils::createContainerFolder() { return std::nullopt; }

}  // namespace zyn
