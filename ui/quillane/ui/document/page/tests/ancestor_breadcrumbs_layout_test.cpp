#include "ui/quillane/ui/document/page/ancestor_breadcrumbs_layout.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Ten pixels per character; " / " is 30 wide and "..." 30.
AncestorBreadcrumbsLayout layout(const QStringList& titles, qreal width) {
    return layoutAncestorBreadcrumbs(titles, width, 30, 30, [](const QString& text) { return 10.0 * text.size(); });
}

TEST(AncestorBreadcrumbsLayout, SharesTheWidthAndHidesTheMiddleOnlyWhenATitleLosesMoreThanHalf) {
    struct Case {
        QStringList titles;
        qreal width;
        bool hidesMiddle;
        std::vector<qreal> drawnWidths;
    };
    const Case table[] = {
        {{"Home", "Work", "Trip"}, 400, false, {40, 40, 40}},
        // 60 left after the separators: 20 each, the middle loses 75 % of its width; first and
        // last then take 30 each, both cut, and keep that
        {{"Home", "Projects", "Trip"}, 120, true, {30, 30}},
        // a short title leaves its share to the ones after it: 140 - 30 = 110, 20 then 90 (of 100)
        {{"Ab", "Abcdefghij"}, 140, false, {20, 90}},
        // two titles never hide anything, both are cut instead
        {{"Abcdefghij", "Abcdefghij"}, 60, false, {15, 15}},
        // hidden middle: a long first title gets what the short last one leaves (200 - 60 - 30)
        {{"Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnop", "Abc"}, 200, true, {110, 30}},
    };
    for (const Case& c : table) {
        const AncestorBreadcrumbsLayout result = layout(c.titles, c.width);
        EXPECT_EQ(result.hidesMiddleTitles, c.hidesMiddle) << c.titles.join('/').toStdString();
        std::vector<qreal> widths;
        for (const auto& drawn : result.drawn) widths.push_back(drawn.width);
        EXPECT_EQ(widths, c.drawnWidths) << c.titles.join('/').toStdString();
    }
}

TEST(AncestorBreadcrumbsLayout, ACutTitleKeepsTheStartThatFitsWithThreeDots) {
    const auto measure = [](const QString& text) { return 10.0 * text.size(); };
    struct Case {
        QString title;
        qreal width;
        QString painted;
    };
    const Case table[] = {
        {"Home", 40, "Home"},
        {"Abcdefghij", 60, "Abc..."},
        // no space before the dots
        {"Ab cdef", 60, "Ab..."},
        // an accent and its letter are one character: both or neither
        {QString::fromUtf8("e\u0301xyzw"), 50, QString::fromUtf8("e\u0301...")},
        {QString::fromUtf8("e\u0301xyzw"), 49.4, "..."},
        {"Level 3", 30, "..."},
        {"Level 3", 20, ""},
    };
    for (const Case& c : table) EXPECT_EQ(cutAncestorTitle(c.title, c.width, measure), c.painted) << c.title.toStdString() << " " << c.width;

    // The layout paints its titles so: the long first title with what the short last one leaves.
    const AncestorBreadcrumbsLayout hidden = layout({"Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnop", "Abc"}, 200);
    ASSERT_EQ(hidden.drawn.size(), 2u);
    EXPECT_EQ(hidden.drawn[0].text, "Abcdefgh...");
    EXPECT_EQ(hidden.drawn[1].text, "Abc");
}

TEST(AncestorBreadcrumbsLayout, HitTestingFindsTheDrawnTitleAndTheLastAncestorBehindTheEllipsis) {
    const AncestorBreadcrumbsLayout all = layout({"Home", "Work", "Trip"}, 400);
    EXPECT_EQ(all.ancestorAt(0), 0);
    EXPECT_EQ(all.ancestorAt(39.9), 0);
    EXPECT_EQ(all.ancestorAt(40), std::nullopt) << "the separator is no title";
    EXPECT_EQ(all.ancestorAt(70), 1);
    EXPECT_EQ(all.ancestorAt(140), 2);
    EXPECT_EQ(all.ancestorAt(500), std::nullopt);

    const AncestorBreadcrumbsLayout hidden = layout({"Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnop", "Abc"}, 200);
    ASSERT_TRUE(hidden.hidesMiddleTitles);
    EXPECT_EQ(hidden.ellipsisX, 140);
    EXPECT_EQ(hidden.ancestorAt(140), std::nullopt) << "the ellipsis is no title";
    EXPECT_EQ(hidden.ancestorAt(200), 2) << "the second drawn title is the direct parent";
    EXPECT_TRUE(layout({}, 100).drawn.empty());
}

}  // namespace
}  // namespace quillane
