/*
 * Checks the built-in photo catalogue, its paged word search and the SVG drawn for a photo. The
 * searches compare small pages against one large page that holds every match, so the expected page
 * counts follow from the catalogue itself and no number of matches is written down here.
 */
#include "devserver/photo_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace devserver {
namespace {

TEST(PhotoCatalogueTest, TheSameTwoHundredPhotosOnEveryStart) {
    const auto& photos = photoCatalogue();
    ASSERT_EQ(photos.size(), 200u);
    EXPECT_EQ(photos[0].id, "photo000");
    EXPECT_EQ(photos[199].id, "photo199");
    std::set<QString> ids;
    for (const auto& p : photos) {
        ids.insert(p.id);
        EXPECT_FALSE(p.words.isEmpty());
        EXPECT_GT(p.width, 0);
        EXPECT_GT(p.height, 0);
    }
    EXPECT_EQ(ids.size(), 200u);
}

TEST(PhotoCatalogueTest, TermsMatchTheStartOfAWordAndPagesCountAllMatches) {
    // The query is in capitals while the words are matched in lower case, so case must not matter.
    // A page of 1000 exceeds the 200 photos, so page 1 is the whole result.
    const auto all = searchCatalogue("SUN", 1, 1000);
    ASSERT_FALSE(all.photos.empty());
    for (const auto* p : all.photos) {
        EXPECT_TRUE(std::any_of(p->words.begin(), p->words.end(), [](const QString& w) { return w.startsWith("sun"); })) << p->id.toStdString();
    }
    const auto first = searchCatalogue("sun", 1, 30);
    const auto count = static_cast<int>(all.photos.size());
    // Rounds up: 61 matches would give (61 + 29) / 30 = 3 pages, and the last would hold 61 - 60 =
    // 1 photo.
    EXPECT_EQ(first.totalPages, (count + 29) / 30);
    EXPECT_EQ(first.photos.size(), std::min<std::size_t>(30, all.photos.size()));
    const auto last = searchCatalogue("sun", first.totalPages, 30);
    EXPECT_EQ(static_cast<int>(last.photos.size()), count - 30 * (first.totalPages - 1));
    EXPECT_TRUE(searchCatalogue("sun", first.totalPages + 1, 30).photos.empty());
    EXPECT_EQ(searchCatalogue("zzzz", 1, 30).totalPages, 0);
    // A query of blanks has no term and must match nothing, not everything.
    EXPECT_EQ(searchCatalogue("  ", 1, 30).totalPages, 0);
}

TEST(PhotoCatalogueTest, APhotoIsAPaintedPicture) {
    const auto svg = cataloguePhotoSvg("photo007");
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->startsWith("<svg "));
    EXPECT_TRUE(svg->contains("linearGradient"));
    EXPECT_FALSE(cataloguePhotoSvg("nope"));
}

}  // namespace
}  // namespace devserver
