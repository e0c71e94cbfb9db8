#pragma once

#include <QString>

namespace quillane {

// A list's cover picture as the home and list pages show it: its attachment and where to load
// it from.
struct CoverImage {
    QString attachmentId;
    QString url;

    // "CoverImage{attachmentId: <id>, url: <url>}"
    QString toString() const { return QStringLiteral("CoverImage{attachmentId: %1, url: %2}").arg(attachmentId, url); }
    friend bool operator==(const CoverImage&, const CoverImage&) = default;
};

}  // namespace quillane
