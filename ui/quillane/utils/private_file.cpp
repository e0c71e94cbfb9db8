#include "ui/quillane/utils/private_file.h"

#include "ui/zyn_utils/directory_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace quillane {

bool replacePrivateFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // A missing folder (the data folder on a first start) is made the owner's only.
    zyn::DirectoryUtils::createPrivateFolders(target.absolutePath());
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    bool written = file.open() && file.write(bytes) == bytes.size() && file.flush();
    if (!written) return false;
    file.setAutoRemove(false);
    file.close();
    written = ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    if (!written) QFile::remove(file.fileName());
    return written;
}

}  // namespace quillane
