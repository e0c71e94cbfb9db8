#include "ui/quillane/business_logic/attachments/dialogs/file_dialog_choosers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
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
        // Without a downloads folder the dialog would open in the process's working folder.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!QDir(folder).exists()) folder = QDir::homePath();
        // The dialog belongs to the window it was asked from, which has the keyboard again once it
        // closes.
        const QPointer<QWidget> window = QApplication::activeWindow();
        const QString path = QFileDialog::getSaveFileName(window, QString(), QDir(folder).filePath(name));
        if (window) window->activateWindow();
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    };
}

}  // namespace quillane
