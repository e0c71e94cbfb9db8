/*
 * Pins down the value behaviour of the image search types: equality, hash, emptiness and text
 * form. A small builder makes a full photo from one id, and the test nests such photos in results
 * that differ in a single respect. Comparisons run through the nested user, links and uris, so a
 * field left out of one of those forms shows up here.
 */
#include "ui/quillane/business_logic/app_services/image_search_values.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The id goes into the photo's id, download location and raw uri, while the thumb uri and the user
// stay the same. Two photos with different ids therefore differ in three fields.
ImageSearchResultPhoto photo(const char* id) {
    return ImageSearchResultPhoto{1600, 900, QString::fromLatin1(id), QStringLiteral("https://dl/") + QString::fromLatin1(id),
                                  ImageSearchResultUser{QStringLiteral("ana"), {QStringLiteral("https://u/ana?utm=q")}},
                                  {QStringLiteral("https://raw/") + QString::fromLatin1(id), QStringLiteral("https://thumb/")}};
}

TEST(ImageSearchValuesTest, EqualityHashAndTextForms) {
    const ImageSearchResult result{QStringLiteral("sea"), 1, 3, {photo("p1"), photo("p2")}};
    const ImageSearchResult same{QStringLiteral("sea"), 1, 3, {photo("p1"), photo("p2")}};
    // Holds the same two photos swapped, so the order of the images is part of a result's value.
    const ImageSearchResult reordered{QStringLiteral("sea"), 1, 3, {photo("p2"), photo("p1")}};
    EXPECT_EQ(result, same);
    EXPECT_EQ(result.hash(), same.hash());
    EXPECT_FALSE(result == reordered);
    EXPECT_FALSE(result == (ImageSearchResult{QStringLiteral("sea"), 2, 3, result.images}));
    EXPECT_FALSE(result.isEmpty());
    // A term and a page number do not make a result non-empty.
    EXPECT_TRUE((ImageSearchResult{QStringLiteral("sea"), 1, 0, {}}).isEmpty());
    EXPECT_EQ(ImageSearchResult({QStringLiteral("sea"), 1, 3, {photo("p1")}}).toString(),
              "ImageSearchResult{term: sea, page: 1, totalPages: 3, images: [ImageSearchResultPhoto{width: 1600, height: 900, id: p1, "
              "downloadLocation: https://dl/p1, user: ImageSearchResultUser{username: ana, links: ImageSearchResultUserLinks{html: "
              "https://u/ana?utm=q}}, uris: ImageSearchResultPhotoUris{raw: https://raw/p1, thumb: https://thumb/}}]}");
    EXPECT_EQ(UnsplashSearchException(QStringLiteral("rate limited")), UnsplashSearchException(QStringLiteral("rate limited")));
    EXPECT_EQ(UnsplashSelectCoverImageException(QStringLiteral("gone")).message(), "UnsplashSelectCoverImageException{error: gone}");
}

}  // namespace
}  // namespace quillane
