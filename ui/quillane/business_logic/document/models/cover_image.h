#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>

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

// The attachment's hash combined by exclusive or with the URL's.
inline std::size_t qHash(const CoverImage& cover, std::size_t seed = 0) noexcept {
    return qHash(cover.attachmentId, seed) ^ qHash(cover.url, seed);
}

}  // namespace quillane

template <>
struct std::hash<quillane::CoverImage> {
    std::size_t operator()(const quillane::CoverImage& cover) const noexcept { return quillane::qHash(cover); }
};
