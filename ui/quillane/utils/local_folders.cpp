/*
 * Resolves folders and addresses to canonical paths, so that the prefix comparison sees real
 * locations.
 */
#include "ui/quillane/utils/local_folders.h"

#include <QFileInfo>

namespace quillane {

LocalFolders::LocalFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // A folder missing at construction has no canonical path and stays left out, even if
        // created later.
        if (!canonical.isEmpty()) canonicalFolders_.push_back(canonical);
    }
}

std::optional<QString> LocalFolders::allowedPath(const QUrl& url) const {
    if (!url.isLocalFile()) return std::nullopt;
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    // The added slash keeps /data/app from admitting /data/app2/x.
    for (const QString& folder : canonicalFolders_)
        if (canonical.startsWith(folder + u'/')) return canonical;
    return std::nullopt;
}

}  // namespace quillane
