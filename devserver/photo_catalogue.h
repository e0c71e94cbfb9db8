#pragma once

// The stand-in's cover-photo library: 200 photos made from a fixed seed (never stored), each
// with a few subject words, a photographer and a size; a search matches a term against the words
// and pages the matches; a thumbnail is a painted SVG.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace devserver {

struct CataloguePhoto {
    QString id;
    int width = 0, height = 0;
    QStringList words;
    QString username;
    unsigned seed = 0;
};

const std::vector<CataloguePhoto>& photoCatalogue();

struct CataloguePage {
    std::vector<const CataloguePhoto*> photos;
    int totalPages = 0;
};
// The matches of `term` (case folded; a photo matches when one of its words starts with it),
// page `page` (from 1) of `perPage`; totalPages counts the pages of all matches (0 without any).
CataloguePage searchCatalogue(const QString& term, int page, int perPage);

// The photo's picture as SVG, or none for an unknown id.
std::optional<QByteArray> cataloguePhotoSvg(const QString& id);

}  // namespace devserver
