#include "ui/nlp/src/regular_expressions/text_utility.h"

#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Lower-casing keeps every unit in its place (offsets into the lowered text are offsets into
// the input), whether the text is given as a string or a view, and a text already in lower
// case is handed back without a copy.
TEST(TextUtilityTest, LowerCaseMapsEachUnitInPlace) {
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {u""_qs, u""_qs},
        {u"buy milk tomorrow at 5pm"_qs, u"buy milk tomorrow at 5pm"_qs},
        {u"Buy Milk TOMORROW at 5PM"_qs, u"buy milk tomorrow at 5pm"_qs},
        {u"[@Z`{]"_qs, u"[@z`{]"_qs},                 // only A-Z change among ASCII
        {u"ÄÖÜ Straße ÉTÉ"_qs, u"äöü straße été"_qs},  // beyond ASCII
        {u"ΩΜΕΓΑ Ω"_qs, u"ωμεγα ω"_qs},
        {u"\U0001D400 Mon"_qs, u"\U0001D400 mon"_qs},  // a surrogate pair is left as it is
    };
    for (const Case& c : cases) {
        const QString fromString = lowerCase(c.input);
        const QString fromView = lowerCase(QStringView(c.input));
        EXPECT_EQ(fromString, c.expected) << c.input.toStdString();
        EXPECT_EQ(fromView, c.expected) << c.input.toStdString();
        ASSERT_EQ(fromString.size(), c.input.size());
        if (c.input == c.expected && !c.input.isEmpty()) {
            EXPECT_EQ(fromString.constData(), c.input.constData()) << c.input.toStdString();
        }
    }
}

}  // namespace
}  // namespace nlp
