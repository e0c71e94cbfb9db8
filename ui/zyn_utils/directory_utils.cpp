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
    const std::filesystem::path folder(path.toStdString());
    std::error_code error;
    if (!QFileInfo(path).isDir()) std::filesystem::create_directories(folder, error);
    if (error || !QFileInfo(path).isDir()) {
        const QString osError = error ? QString::fromStdString(error.message()) : QStringLiteral("Not a directory");
        throw FileSystemException(QString::fromLatin1(kCreationFailed), path, osError);
    }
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
