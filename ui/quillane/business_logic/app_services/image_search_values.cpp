#include "ui/quillane/business_logic/app_services/image_search_values.h"

#include <QHashFunctions>
#include <QStringList>

namespace quillane {

namespace {

std::size_t combine(std::size_t seed, std::size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

QString ImageSearchResultUserLinks::toString() const { return QStringLiteral("ImageSearchResultUserLinks{html: %1}").arg(html); }
std::size_t ImageSearchResultUserLinks::hash() const { return ::qHash(html); }

QString ImageSearchResultUser::toString() const {
    return QStringLiteral("ImageSearchResultUser{username: %1, links: %2}").arg(username, links.toString());
}
std::size_t ImageSearchResultUser::hash() const { return combine(::qHash(username), links.hash()); }

QString ImageSearchResultPhotoUris::toString() const { return QStringLiteral("ImageSearchResultPhotoUris{raw: %1, thumb: %2}").arg(raw, thumb); }
std::size_t ImageSearchResultPhotoUris::hash() const { return combine(::qHash(raw), ::qHash(thumb)); }

QString ImageSearchResultPhoto::toString() const {
    return QStringLiteral("ImageSearchResultPhoto{width: %1, height: %2, id: %3, downloadLocation: %4, user: %5, uris: %6}")
        .arg(width)
        .arg(height)
        .arg(id, downloadLocation, user.toString(), uris.toString());
}
std::size_t ImageSearchResultPhoto::hash() const {
    std::size_t h = combine(::qHash(width), ::qHash(height));
    h = combine(h, ::qHash(id));
    h = combine(h, ::qHash(downloadLocation));
    h = combine(h, user.hash());
    return combine(h, uris.hash());
}

QString ImageSearchResult::toString() const {
    QStringList photos;
    for (const auto& image : images) photos << image.toString();
    return QStringLiteral("ImageSearchResult{term: %1, page: %2, totalPages: %3, images: [%4]}")
        .arg(term)
        .arg(page)
        .arg(totalPages)
        .arg(photos.join(QStringLiteral(", ")));
}
std::size_t ImageSearchResult::hash() const {
    std::size_t h = combine(::qHash(term), ::qHash(page));
    h = combine(h, ::qHash(totalPages));
    for (const auto& image : images) h = combine(h, image.hash());
    return h;
}

}  // namespace quillane
