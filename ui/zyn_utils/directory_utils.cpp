#include "ui/zyn_utils/directory_utils.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace zyn {
namespace {

constexpr char kCreationFailed[] = "Creation failed";

}  // namespace

FileSystemException::FileSystemException(QString message, QString path, QString osError)
    : kit::Exception(std::move(message)), path_(std::move(path)), osError_(std::move(osError)) {}

QString FileSystemException::typeName() const { return QStringLiteral("FileSystemException"); }

QString DirectoryUtils::createFolder() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
    if (QFileInfo(path).isDir()) return path;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    if (error || !QFileInfo(path).isDir()) {
        const QString osError = error ? QString::fromStdString(error.message()) : QStringLiteral("Not a directory");
        throw FileSystemException(QString::fromLatin1(kCreationFailed), path, osError);
    }
    return path;
}

std::optional<QString> DirectoryUtils::createContainerFolder() { return std::nullopt; }

}  // namespace zyn
