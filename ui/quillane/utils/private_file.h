#pragma once

#include <QByteArray>
#include <QString>

namespace quillane {

// Replaces the file at `path` with `bytes` in one step: written to a temporary file beside it,
// private (0600) from its creation, then renamed over it. The folder is made when missing.
// False when any step fails; the old file is then left as it was.
bool replacePrivateFile(const QString& path, const QByteArray& bytes);

// How a replacement went: `refusedByTheStorage` when no new file could be made or filled beside
// the old one (a full disk, a folder that cannot be written or is gone), a state that passes once
// there is room again; `failed` when the new file could not take the old one's place.
enum class PrivateFileWrite { written, refusedByTheStorage, failed };
PrivateFileWrite writePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace quillane
