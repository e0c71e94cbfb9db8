/*
 * Builds a fixed list of nodes in display order for showing the editor with varied content. Text
 * blocks go through one helper that attaches an optional block type, while list items, tasks and
 * the image are constructed directly. Inline styles are placed by searching the sentence for each
 * styled word, so the offsets follow the text when it is edited.
 */
#include "kit/editor/view/demo/sample_document.h"

#include "kit/editor/model/text_node.h"

namespace kit::editor::demo {

namespace {

NodePtr paragraph(const char* id, const QString& text, std::vector<AttributionSpan> spans = {}, const QString& blockType = {}) {
    NodeMetadata metadata;
    // An empty block type leaves the metadata without the key, as for the "styles", "rtl" and
    // "end" paragraphs.
    if (!blockType.isEmpty()) metadata = NodeMetadata{{kBlockTypeKey, named(blockType)}};
    return std::make_shared<ParagraphNode>(QString::fromLatin1(id), AttributedText(text, std::move(spans)), std::move(metadata));
}

}  // namespace

std::vector<NodePtr> sampleDocument() {
    const QString styled = QStringLiteral("Bold, italics, strike, code, a link and a mispeled word.");
    // Finds the first occurrence only, and gives -1 for a word the sentence lacks, so reword both
    // together.
    auto at = [&](const char* word) { return int(styled.indexOf(QString::fromUtf8(word))); };
    auto span = [&](AttributionPtr a, const char* word) {
        const int s = at(word);
        // The end offset is inclusive: "italics" starts at 6 and has 7 letters, giving 6 to 12.
        // qstrlen counts bytes and indexOf counts UTF-16 units, so the words must stay ASCII for
        // the two to agree.
        return AttributionSpan{std::move(a), s, s + int(qstrlen(word)) - 1};
    };
    // Ids must stay distinct, because the view keeps its built lines by node id.
    return {
        paragraph("title", QStringLiteral("Weekly plan"), {}, AttributionIds::header1),
        paragraph("styles", styled,
                  {span(named(AttributionIds::bold), "Bold"), span(named(AttributionIds::italics), "italics"),
                   span(named(AttributionIds::strikethrough), "strike"), span(named(AttributionIds::code), "code"),
                   span(std::make_shared<LinkAttribution>(QStringLiteral("https://example.com")), "a link"),
                   span(named(AttributionIds::spellingError), "mispeled")}),
        std::make_shared<ListItemNode>(QStringLiteral("l1"), ListItemType::unordered, AttributedText(QStringLiteral("Groceries"))),
        std::make_shared<ListItemNode>(QStringLiteral("l2"), ListItemType::unordered, AttributedText(QStringLiteral("Milk and bread")), 1),
        std::make_shared<ListItemNode>(QStringLiteral("o1"), ListItemType::ordered, AttributedText(QStringLiteral("First step"))),
        std::make_shared<ListItemNode>(QStringLiteral("o2"), ListItemType::ordered, AttributedText(QStringLiteral("Second step"))),
        std::make_shared<TaskNode>(QStringLiteral("t1"), AttributedText(QStringLiteral("Call the plumber")), false),
        std::make_shared<TaskNode>(QStringLiteral("t2"), AttributedText(QStringLiteral("Pay the rent")), true),
        paragraph("quote", QStringLiteral("A quote that runs long enough to wrap onto a second line inside its rounded background."),
                  {}, AttributionIds::blockquote),
        paragraph("code", QStringLiteral("int main() { return 0; }"), {}, AttributionIds::code),
        paragraph("rtl", QStringLiteral("שלום עולם, זו פסקה מימין לשמאל.")),
        std::make_shared<ImageNode>(QStringLiteral("img"), QStringLiteral("https://example.com/photo.png"), QStringLiteral("photo.png")),
        paragraph("end", QString()),
    };
}

}  // namespace kit::editor::demo
