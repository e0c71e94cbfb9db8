#include "ui/quillane/business_logic/attachments/dialogs/file_dialog_choosers.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace quillane {

QString openFileFilter(FileType type) {
    if (type == FileType::any) return {};
    QStringList patterns;
    for (const QString& extension : imageFileExtensions()) patterns.push_back(QStringLiteral("*.") + extension);
    return kImagesFilterLabel + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

OpenFileChooser systemOpenFileChooser() {
    return [](FileType type) -> QCoro::Task<std::optional<QString>> {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), openFileFilter(type));
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    };
}

SaveFileChooser systemSaveFileChooser() {
    return [](QString suggestedName) -> QCoro::Task<std::optional<QString>> {
        // Only the name's last part is proposed: a name from elsewhere never picks the folder.
        const QString name = suggestedName.section(u'/', -1);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString path = QFileDialog::getSaveFileName(nullptr, QString(), QDir(folder).filePath(name));
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    };
}

}  // namespace quillane
