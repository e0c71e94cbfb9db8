/*
 * Builds a fixed list of photos on first use and answers searches and picture requests from it.
 * Every value comes from one generator whose state runs through the whole loop, so adding,
 * removing or reordering a draw changes the photos after it. Search results point into the list,
 * which stays valid because it is static and constant.
 */
#include "devserver/photo_catalogue.h"

#include <algorithm>

namespace devserver {
namespace {

// Words are picked by index modulo the array's size, so a changed length or order gives another
// catalogue. They must be lower case, because a search folds the term but not the words.
const char* const kWords[] = {"sun", "sunset", "sunrise", "sea", "mountain", "forest", "nature", "city", "architecture", "space",
                              "stars", "paint", "color", "desert", "snow", "river", "flowers", "night", "clouds", "bridge"};
const char* const kPeople[] = {"ansel", "dorothea", "vivian", "henri", "imogen", "robert", "berenice", "walker"};

// A small linear congruential generator: the same catalogue on every start.
unsigned next(unsigned& state) {
    // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because they repeat in
    // short cycles; with an odd factor and increment the lowest just alternates.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

const std::vector<CataloguePhoto>& photoCatalogue() {
    static const std::vector<CataloguePhoto> photos = [] {
        std::vector<CataloguePhoto> out;
        unsigned state = 59;
        for (int i = 0; i < 200; ++i) {
            CataloguePhoto p;
            p.id = QStringLiteral("photo%1").arg(i, 3, 10, QLatin1Char('0'));
            p.width = 1200;
            // One of 800, 1000, 1200, 1400 or 1600. From state 59 the first draw is 4344184, whose
            // remainder by 5 is 4, so photo000 is 1600 high.
            p.height = 800 + static_cast<int>(next(state) % 5) * 200;
            const int count = 2 + static_cast<int>(next(state) % 2);
            for (int w = 0; w < count; ++w) {
                const QString word = QString::fromLatin1(kWords[next(state) % std::size(kWords)]);
                // A word drawn twice is kept once, so a photo may end up with a single word.
                if (!p.words.contains(word)) p.words << word;
            }
            p.username = QString::fromLatin1(kPeople[next(state) % std::size(kPeople)]);
            p.seed = next(state);
            out.push_back(std::move(p));
        }
        return out;
    }();
    return photos;
}

CataloguePage searchCatalogue(const QString& term, int page, int perPage) {
    const QString folded = term.trimmed().toCaseFolded();
    std::vector<const CataloguePhoto*> matches;
    // Every word starts with the empty string, so without this test a blank term would match all
    // photos.
    if (!folded.isEmpty()) {
        for (const auto& photo : photoCatalogue()) {
            if (std::any_of(photo.words.begin(), photo.words.end(), [&](const QString& w) { return w.startsWith(folded); }))
                matches.push_back(&photo);
        }
    }
    CataloguePage result;
    perPage = std::max(1, perPage);
    // Rounds up: 45 matches at 20 a page give (45 + 19) / 20 = 3 pages. perPage was raised to at
    // least 1, so the division is defined.
    result.totalPages = static_cast<int>((matches.size() + static_cast<std::size_t>(perPage) - 1) / static_cast<std::size_t>(perPage));
    // Page 3 at 20 a page starts at index 40. Page 0 or below counts as the first; a page past the
    // end comes back empty with totalPages still set.
    const std::size_t from = static_cast<std::size_t>(std::max(0, page - 1)) * static_cast<std::size_t>(perPage);
    for (std::size_t i = from; i < matches.size() && i < from + static_cast<std::size_t>(perPage); ++i) result.photos.push_back(matches[i]);
    return result;
}

std::optional<QByteArray> cataloguePhotoSvg(const QString& id) {
    const auto& photos = photoCatalogue();
    const auto it = std::find_if(photos.begin(), photos.end(), [&](const CataloguePhoto& p) { return p.id == id; });
    if (it == photos.end()) return std::nullopt;
    const int hue = static_cast<int>(it->seed % 360);
    // The arguments fill %1 to %12 in order, so a new one must fit that numbering; a percent sign
    // without a digit after it stays as it is. The second hue wraps: 340 gives 20. The circle's
    // centre lies at 20 to 79 percent of the width: for 1200 by 1600 and a remainder of 30 it is
    // at 600, 533 with radius 171.
    return QString::fromLatin1(
               R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">)svg"
               R"svg(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="hsl(%3,60%,80%)"/>)svg"
               R"svg(<stop offset="1" stop-color="hsl(%4,50%,35%)"/></linearGradient></defs>)svg"
               R"svg(<rect width="%1" height="%2" fill="url(#g)"/>)svg"
               R"svg(<circle cx="%5" cy="%6" r="%7" fill="#fff4d6" opacity="0.85"/>)svg"
               R"svg(<path d="M0 %8 C%9 %10 %11 %2 %1 %12 L%1 %2 L0 %2 Z" fill="hsl(%4,45%,25%)"/></svg>)svg"
               "\n")
        .arg(it->width)
        .arg(it->height)
        .arg(hue)
        .arg((hue + 40) % 360)
        .arg(it->width * (20 + static_cast<int>(it->seed % 60)) / 100)
        .arg(it->height / 3)
        .arg(std::min(it->width, it->height) / 7)
        .arg(it->height * 3 / 4)
        .arg(it->width / 3)
        .arg(it->height / 2)
        .arg(it->width * 2 / 3)
        .arg(it->height * 2 / 3)
        .toUtf8();
}

}  // namespace devserver
