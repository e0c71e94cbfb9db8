#include "ui/quillane/utils/private_file.h"

#include "ui/zyn_utils/directory_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace quillane {

bool replacePrivateFile(const QString& path, const QByteArray& bytes) { return writePrivateFile(path, bytes) == PrivateFileWrite::written; }

PrivateFileWrite writePrivateFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // A missing folder (the data folder on a first start) is made the owner's only.
    zyn::DirectoryUtils::createPrivateFolders(target.absolutePath());
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    // The temporary file goes with `file` when it could not be filled.
    if (!(file.open() && file.write(bytes) == bytes.size() && file.flush())) return PrivateFileWrite::refusedByTheStorage;
    file.setAutoRemove(false);
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0)
        return PrivateFileWrite::written;
    QFile::remove(file.fileName());
    return PrivateFileWrite::failed;
}

}  // namespace quillane
