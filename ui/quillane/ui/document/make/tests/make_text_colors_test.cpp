// The trailing colours of a node being written, over grapheme clusters.
#include "ui/quillane/ui/document/make/make_text_colors.h"

#include "kit/editor/model/attribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace quillane {
namespace {

// The colour spans as (start, end, colour), in text order.
std::vector<std::tuple<int, int, quint32>> colorSpans(const kit::editor::AttributedText& text) {
    std::vector<std::tuple<int, int, quint32>> out;
    // Other attributions are skipped here, which the size check in the test relies on. Sorting is
    // needed because the spans are added from the end of the text backwards.
    for (const auto& span : text.spans())
        if (const auto* color = dynamic_cast<const kit::editor::ColorAttribution*>(span.attribution.get()))
            out.emplace_back(span.start, span.end, color->argb());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MakeTextColorsTest, ColoursTheLastSixClusters) {
    using C = MakeTextColors;
    struct Case {
        QString text;
        std::vector<std::tuple<int, int, quint32>> spans;
    };
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // one cluster of 8 units
    // Three letters leave pink a single cluster, and one letter gets red alone. In the last row
    // the family takes offsets 2 to 9 and the accented letter 10 to 11, so red spans ten units for
    // just two clusters.
    const std::vector<Case> cases{
        {QStringLiteral("Hello world"), {{5, 6, C::kPurple}, {7, 8, C::kPink}, {9, 10, C::kRed}}},
        {QStringLiteral("abc"), {{0, 0, C::kPink}, {1, 2, C::kRed}}},
        {QStringLiteral("x"), {{0, 0, C::kRed}}},
        {QString(), {}},
        {QStringLiteral("ab") + family + QStringLiteral("e\u0301"), {{0, 1, C::kPink}, {2, 11, C::kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto styled = MakeTextColors::styled(c.text);
        EXPECT_EQ(styled.text(), c.text);
        EXPECT_EQ(colorSpans(styled), c.spans);
        // Equal counts mean that the text carries no span besides the colours.
        EXPECT_EQ(styled.spans().size(), colorSpans(styled).size());
    }
}

}  // namespace
}  // namespace quillane
