// What a paste inserts from what the clipboard offered: a file before HTML before plain text,
// HTML that yields nothing (or is over the importer's limits) falling back to its text, plain
// text pieces with their links, and which pasted image URLs may be downloaded.
#include "ui/quillane/ui/document/editor/html/html_paste.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace quillane {
namespace {

// Pastes with no known user and with ids counted from "n1", so a test needs to give just the
// clipboard content.
std::vector<kit::editor::NodePtr> paste(const ClipboardContent& content) {
    int next = 0;
    return nodesFromClipboardContent(content, [] { return std::optional<QString>(); }, [&] { return QStringLiteral("n%1").arg(++next); });
}

QStringList texts(const std::vector<kit::editor::NodePtr>& nodes) {
    QStringList out;
    for (const auto& node : nodes) {
        // A node without text is listed by its type name. That name varies by compiler and isn't
        // meant to be matched; it is there to make an unexpected node fail the comparison visibly.
        if (const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get())) out << text->text().text();
        else out << QString::fromLatin1(typeid(*node).name());
    }
    return out;
}

TEST(HtmlPasteTest, FindsLinksInPlainText) {
    struct Case {
        const char* text;
        std::vector<FoundUrlSpan> spans;
    };
    // Span ends are inclusive: the URL in the first case starts at 4 and is 20 characters long, so
    // it ends at 23. A bare domain and a mailto address give no span, and in the third case the
    // malformed second URL is skipped without losing the first.
    const std::vector<Case> cases{
        {"see https://x.test/a?b=1 now", {{4, 23, QStringLiteral("https://x.test/a?b=1")}}},
        {"example.com and mailto:a@b.test stay", {}},
        {"  ftp://files.test  http://[bad", {{2, 17, QStringLiteral("ftp://files.test")}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(findUrlSpansInText(QString::fromUtf8(c.text)), c.spans);
    }
}

TEST(HtmlPasteTest, ChoosesTheSourceAndSplitsPlainText) {
    // The length is passed explicitly, so the content is exactly these four bytes.
    const PastedFile file{QStringLiteral("shot.png"), QByteArray("\x89PNG", 4)};
    // All three offers are present. A single node shows that the HTML and the text, here the
    // file's name, are not pasted along with the file.
    auto fromFile = paste({file, QStringLiteral("<p>html</p>"), QStringLiteral("shot.png")});
    ASSERT_EQ(fromFile.size(), 1u);
    const auto* attachment = dynamic_cast<const AttachmentNode*>(fromFile[0].get());
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->metadata().value(QStringLiteral("fileName")), kit::editor::MetadataValue(QStringLiteral("shot.png")));
    EXPECT_EQ(attachment->metadata().value(QStringLiteral("bytes")), kit::editor::MetadataValue(file.bytes));

    // The text offer differs from the HTML on purpose, so the result tells which of the two was
    // used.
    EXPECT_EQ(texts(paste({std::nullopt, QStringLiteral("<p>one</p><p>two</p>"), QStringLiteral("ignored")})), (QStringList{"one", "two"}));
    // HTML without a node, and HTML over the importer's limits, paste the text.
    EXPECT_EQ(texts(paste({std::nullopt, QStringLiteral("<style>x</style>"), QStringLiteral("a\n\nb\nc")})), (QStringList{"a", "", "b", "c"}));
    QString deep;
    // Two hundred thousand open divs, each inside the last, go beyond what the importer accepts.
    // The "x" within would be pasted if it did parse, so getting "plain" proves the fallback.
    for (int i = 0; i < 200'000; ++i) deep += QStringLiteral("<div>");
    EXPECT_EQ(texts(paste({std::nullopt, deep + QStringLiteral("x"), QStringLiteral("plain")})), (QStringList{"plain"}));
    // Blank lines are kept one for one: four line breaks make five lines, three of them empty.
    EXPECT_EQ(texts(paste({std::nullopt, std::nullopt, QStringLiteral("a\n\n\n\nb")})), (QStringList{"a", "", "", "", "b"}));
    // Empty text pastes nothing at all, unlike a blank line between others, which becomes an empty
    // node.
    EXPECT_TRUE(paste({std::nullopt, std::nullopt, QString()}).empty());

    const auto linked = paste({std::nullopt, std::nullopt, QStringLiteral("go https://x.test/ now")});
    const auto& text = static_cast<const kit::editor::TextNode&>(*linked[0]).text();
    // The link is 15 characters from position 3, so its inclusive end is 17. The space before it,
    // at 2, must stay unlinked.
    EXPECT_TRUE(text.hasAttributionThroughout(kit::editor::LinkAttribution(QStringLiteral("https://x.test/")), 3, 17));
    EXPECT_FALSE(text.hasAttributionAt(2, kit::editor::LinkAttribution(QStringLiteral("https://x.test/"))));
}

// Plain text pastes a line of the list per line of the text, its bullets and numbers as list
// items at their indent, whatever line ends it uses.
TEST(HtmlPasteTest, PlainTextPastesALinePerLineKeepingBulletsAndNumbers) {
    struct Line {
        const char* text;
        const char* kind;  // "p", "ul" or "ol"
        int indent;
    };
    struct Case {
        const char* pasted;
        std::vector<Line> lines;
    };
    // A final line break adds no empty line, and "\r\n" counts as one break. Two spaces or one tab
    // before a marker make indent 1. A list item loses its marker and leading spaces, while "
    // indented" stays a paragraph with its spaces kept. The last case has far more spaces than the
    // deepest level needs and stops at kMaxPastedIndent.
    const std::vector<Case> cases{
        {"one\ntwo\nthree\n", {{"one", "p", 0}, {"two", "p", 0}, {"three", "p", 0}}},
        {"a\r\nb\rc", {{"a", "p", 0}, {"b", "p", 0}, {"c", "p", 0}}},
        {"- milk\n  - oat\n* eggs\n\xE2\x80\xA2 tea", {{"milk", "ul", 0}, {"oat", "ul", 1}, {"eggs", "ul", 0}, {"tea", "ul", 0}}},
        {"1. first\n2) second\n\t10. deep", {{"first", "ol", 0}, {"second", "ol", 0}, {"deep", "ol", 1}}},
        // No space after the marker, a dash inside the line, a year: plain lines.
        {"-5 degrees\nA - B\n2026.\n  indented", {{"-5 degrees", "p", 0}, {"A - B", "p", 0}, {"2026.", "p", 0}, {"  indented", "p", 0}}},
        {"                                          - far", {{"far", "ul", kMaxPastedIndent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        const auto nodes = paste({std::nullopt, std::nullopt, QString::fromUtf8(c.pasted)});
        // Both lists are read by the same index below, so a difference in length has to end the
        // test here.
        ASSERT_EQ(nodes.size(), c.lines.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const auto* text = dynamic_cast<const kit::editor::TextNode*>(nodes[i].get());
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text().text(), QString::fromUtf8(c.lines[i].text));
            const auto* item = dynamic_cast<const kit::editor::ListItemNode*>(nodes[i].get());
            const std::string kind = !item ? "p" : item->itemType() == kit::editor::ListItemType::ordered ? "ol" : "ul";
            EXPECT_EQ(kind, c.lines[i].kind);
            // A paragraph has no indent and counts as 0, which is why the "p" rows hold 0.
            EXPECT_EQ(item ? item->indent() : 0, c.lines[i].indent);
        }
    }
    // Five thousand lines are five thousand lines.
    QString many;
    // Each line ends in a break, the last one too, so the count below also shows that no 5001st
    // empty line is added.
    for (int i = 0; i < 5000; ++i) many += QStringLiteral("line %1\n").arg(i);
    const auto nodes = paste({std::nullopt, std::nullopt, many});
    ASSERT_EQ(nodes.size(), 5000u);
    EXPECT_EQ(static_cast<const kit::editor::TextNode&>(*nodes[4999]).text().text(), QStringLiteral("line 4999"));
}

TEST(HtmlPasteTest, OnlyWebAndDataImageUrlsAreDownloaded) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {Case{"https://x.test/a.png", true}, Case{"http://x.test/a.png", true}, Case{"data:image/png;base64,AAAA", true},
                          Case{"file:///etc/passwd", false}, Case{"FILE:///home/me/.ssh/id_rsa", false}, Case{"ftp://x.test/a.png", false},
                          Case{"https:///nohost.png", false}, Case{"relative/a.png", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(pastedImageUrlMayBeDownloaded(QUrl(QString::fromUtf8(c.url))), c.allowed);
    }
}

}  // namespace
}  // namespace quillane
