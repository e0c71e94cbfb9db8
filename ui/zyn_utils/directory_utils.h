#pragma once

#include "kit/async/exception.h"

#include <QString>

#include <optional>

namespace zyn {

// A file-system operation failed: message, the path and the operating system's error text.
class FileSystemException : public kit::Exception {
public:
    FileSystemException(QString message, QString path, QString osError);
    QString typeName() const override;

    const QString& path() const { return path_; }
    const QString& osError() const { return osError_; }

private:
    QString path_;
    QString osError_;
};

struct DirectoryUtils {
    // The application's data folder (QStandardPaths::AppDataLocation) followed by "/", created
    // with its missing parents when absent; the folder itself is kept private (0700, tightened
    // when it has wider bits). Throws FileSystemException when it cannot be created.
    static QString createFolder();
    // Creates `path` and its missing parents, each one made 0700 as the XDG base directory rules
    // ask for the folders an application creates; folders that exist are left as they are. The
    // operating system's error text when a folder cannot be made, else empty.
    static QString createPrivateFolders(const QString& path);
    // The shared application-group container folder: there is none on the desktop, so absent.
    static std::optional<QString> createContainerFolder();
};

}  // namespace zyn
