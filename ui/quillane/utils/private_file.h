#pragma once

#include <QByteArray>
#include <QString>

namespace quillane {

// Replaces the file at `path` with `bytes` in one step: written to a temporary file beside it,
// private (0600) from its creation, then renamed over it. The folder is made when missing.
// False when any step fails; the old file is then left as it was.
bool replacePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace quillane
