/*
 * Checks the link and mention patterns through the code that uses them: parse(), isLink(),
 * linkUrl() and readUrlFromClipboard(). The tests that need patterns share one compiled set, and
 * the parser's lookup knows two users by id. Three of the tests run through tables of inputs with
 * expected results and print the text on failure, so that the failing row can be found.
 */
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"

#include <gtest/gtest.h>

#include <map>

namespace quillane {

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand in quillane
// itself and not in the unnamed namespace below.
inline void PrintTo(const StyledTextItem& item, std::ostream* os) {
    *os << int(item.type) << ":'" << item.text.toStdString() << "'";
}

namespace {

const QString annaId = QStringLiteral("0b5e1c2a-3d4f-4a6b-8c9d-0e1f2a3b4c5d");
const QString soloId = QStringLiteral("1b5e1c2a-3d4f-4a6b-8c9d-0e1f2a3b4c5d");

std::shared_ptr<const AutoStyleTextPatterns> patterns() {
    // Built on first use and kept, as each set compiles five expressions.
    static const auto shared = std::make_shared<const AutoStyleTextPatterns>();
    return shared;
}

AutoStyleTextParser parser() {
    // Ids are compared exactly, which is why an upper-case one finds nobody. The second user has
    // no last name, to show that no blank is left after the first.
    return AutoStyleTextParser(patterns(), [](const QString& id) -> std::optional<User> {
        User user;
        user.id = id;
        if (id == annaId) {
            user.firstName = QStringLiteral("Anna");
            user.lastName = QStringLiteral("Smith");
            return user;
        }
        if (id == soloId) {
            user.firstName = QStringLiteral("Cher");
            return user;
        }
        return std::nullopt;
    });
}

TEST(AutoStyleTextParserTest, TextsSplitIntoPlainLinkAndMentionPieces) {
    using T = StyledTextType;
    struct Case {
        QString text;
        std::vector<StyledTextItem> items;
    };
    // A mention of an unknown id gives no piece at all, while the text around it stays. "go to
    // example.com." has its full stop split off as plain text, whereas the address ending in
    // "Foo_(bar)" keeps its closing parenthesis.
    const std::vector<Case> cases = {
        {"", {}},
        {"just words", {{"just words", T::normal}}},
        {"see https://en.wikipedia.org/wiki/Foo_(bar) now",
         {{"see ", T::normal}, {"https://en.wikipedia.org/wiki/Foo_(bar)", T::link}, {" now", T::normal}}},
        {"go to example.com.", {{"go to ", T::normal}, {"example.com", T::link}, {".", T::normal}}},
        {"@[user:" + annaId + "] please check", {{"@Anna Smith", T::mention}, {" please check", T::normal}}},
        {"@[user:" + soloId + "]", {{"@Cher", T::mention}}},
        {"@[user:2b5e1c2a-3d4f-4a6b-8c9d-0e1f2a3b4c5d] please check", {{" please check", T::normal}}},
        // Upper-case hexadecimal matches the pattern but names nobody.
        {"@[user:" + annaId.toUpper() + "]!", {{"!", T::normal}}},
        {"WWW.EXAMPLE.COM", {{"WWW.EXAMPLE.COM", T::link}}},
        {"file:///etc/passwd", {{"file:///etc/passwd", T::link}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parser().parse(c.text), c.items) << c.text.toStdString();
}

TEST(AutoStyleTextParserTest, IsLinkWantsTheWholeText) {
    const std::map<QString, bool> cases = {
        {"https://quillane.app/x", true}, {"www.quillane.app", true}, {"quillane.app", true},
        {"quillane.app is nice", false}, {"not a link", false}, {"", false}, {"ftp.example.org/a", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(patterns()->isLink(text), expected) << text.toStdString();
}

TEST(AutoStyleTextParserTest, LinksWithoutASchemeOpenOverHttps) {
    EXPECT_EQ(linkUrl("example.com"), QUrl("https://example.com"));
    EXPECT_EQ(linkUrl("www.example.com/a"), QUrl("https://www.example.com/a"));
    // An address that names a scheme keeps it, even plain http.
    EXPECT_EQ(linkUrl("http://example.com"), QUrl("http://example.com"));
}

TEST(AutoStyleTextParserTest, ClipboardLinks) {
    struct Case {
        bool hasUri;
        bool hasText;
        std::optional<QUrl> uri;
        std::optional<QString> text;
        std::optional<QUrl> expected;
    };
    // In the first row the offered address wins over the text; in the second it is missing, so the
    // text is used. The last row has an address but no plain text, and gives nothing.
    const std::vector<Case> cases = {
        {true, true, QUrl("https://a.example/x"), QString("a.example"), QUrl("https://a.example/x")},
        {true, true, std::nullopt, QString("b.example"), QUrl("https://b.example")},
        {false, true, std::nullopt, QString("https://c.example/p"), QUrl("https://c.example/p")},
        {false, true, std::nullopt, QString("no link here"), std::nullopt},
        {true, false, QUrl("https://d.example"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ClipboardLinkSource source{c.hasUri, c.hasText, [&] { return c.uri; }, [&] { return c.text; }};
        EXPECT_EQ(readUrlFromClipboard(*patterns(), source), c.expected) << (c.text ? c.text->toStdString() : "");
    }
}

}  // namespace
}  // namespace quillane
