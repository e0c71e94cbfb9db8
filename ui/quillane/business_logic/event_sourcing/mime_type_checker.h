#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quillane {

// The MIME type of a file from the magic numbers of its first 12 bytes, else from the
// lower-cased extension after the last "."; nothing when neither is known (callers use
// "application/octet-stream"). Stateless: one constant instance serves everyone.
class MimeTypeChecker {
public:
    static constexpr qsizetype headerLength = 12;

    // With `bytes`, their first 12 are the header; otherwise the first 12 bytes of the file at
    // `path` are read (and no more).
    QCoro::Task<std::optional<QString>> call(QString path, std::optional<QByteArray> bytes = std::nullopt) const;

    // The two lookups, for callers that hold the header already.
    static std::optional<QString> byMagicNumbers(const QByteArray& header);
    static std::optional<QString> byExtension(const QString& path);
};

}  // namespace quillane
