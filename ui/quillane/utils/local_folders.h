#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillane {

// The folders whose files a "file" address may name (the app's data and cache folders): an
// address from elsewhere (a server, a peer) must not reach the user's other files.
class LocalFolders {
public:
    LocalFolders() = default;
    explicit LocalFolders(const QStringList& folders);

    // The file's canonical path when the address names an existing file below one of the
    // folders (links resolved: a link inside that points outside is outside), else none.
    std::optional<QString> allowedPath(const QUrl& url) const;

private:
    QStringList canonicalFolders_;
};

}  // namespace quillane
