// Paste and copy in the editor's HTML clipboard format, each beside a same-run reference.
#include "bench/support/editor_paragraphs.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/collapse_whitespace.h"
#include "ui/quillane/business_logic/html/html_import.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/html/html_copy.h"
#include "ui/quillane/ui/document/editor/html/html_parser.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <vector>

namespace {

using kit::editor::AttributedText;
using kit::editor::NodePtr;
namespace ids = kit::editor::AttributionIds;

// All four benchmarks start from the same makeNodes() blocks: the paste pair parses the HTML that
// copying them gives, one copy benchmark copies them directly, and its reference times a
// QTextDocument filled from them. Changing this count shifts all four timings together.
constexpr int kBlocks = 5'000;

// Block i's kind cycles through: styled paragraph, heading, bullet at indent 0..2, numbered,
// task (every other one done), divider.
std::vector<NodePtr> makeNodes() {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < kBlocks; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        // The number is padded to four digits so that the fixed offsets below hit the same
        // characters in every block: 7 becomes "Block 0007 with ", which is 16 characters. From
        // 10'000 blocks on, a fifth digit would shift the text under them.
        AttributedText text(QStringLiteral("Block %1 with some bold words and a link to read").arg(i, 4, 10, QChar(u'0')));
        text.addAttribution(kit::editor::named(ids::bold), 16, 25);
        text.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://x.test/%1").arg(i)), 33, 38);
        switch (i % 7) {
        case 0: nodes.push_back(std::make_shared<kit::editor::ParagraphNode>(id, text)); break;
        case 1:
            nodes.push_back(std::make_shared<kit::editor::ParagraphNode>(
                id, text, kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(ids::header2)}}));
            break;
        case 2:
        case 3:
            // The indent follows i, not the position within the cycle: block 2 gets 2, block 3
            // gets 0, block 10 gets 1.
            nodes.push_back(std::make_shared<kit::editor::ListItemNode>(id, kit::editor::ListItemType::unordered, text, i % 3));
            break;
        case 4: nodes.push_back(std::make_shared<kit::editor::ListItemNode>(id, kit::editor::ListItemType::ordered, text, 0)); break;
        case 5: {
            quillane::TaskItemFields fields{.taskId = id};
            // Tasks are seven apart, so i changes parity from one to the next: 5 is completed, 12
            // is not, 19 is.
            if (i % 2) fields.completedAt = zyn::UtcDateTime(2024, 3, 5);
            nodes.push_back(std::make_shared<quillane::TaskItemNode>(id, fields, text));
            break;
        }
        default: nodes.push_back(std::make_shared<quillane::DividerNode>(id, 1, 2)); break;
        }
    }
    return nodes;
}

std::vector<quillane::CopiedNodePart> wholeParts(const std::vector<NodePtr>& nodes) {
    std::vector<quillane::CopiedNodePart> parts;
    for (const auto& node : nodes) {
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
        // A node without text, such as a divider, gets the range 0 to 0 but still takes its place
        // among the parts.
        parts.push_back({node, 0, text ? text->text().length() : 0});
    }
    return parts;
}

const QByteArray& copiedHtml() {
    // Built once, on the first call. Both paste benchmarks call this before their timed loop, so
    // they read the same bytes and making them is not timed.
    static const QByteArray html = quillane::copyNodeParts(wholeParts(makeNodes())).html.toUtf8();
    return html;
}

void BM_PasteImportCollapseRules(benchmark::State& state) {
    const QByteArray& html = copiedHtml();
    for (auto _ : state) {
        auto fragment = quillane::html::HtmlImport::parseFragment(html);
        // Works on the fragment itself and must come before the parser reads it, so each iteration
        // parses a new fragment.
        quillane::html::collapseWhitespace(*fragment);
        // Starts again in each iteration, so every run hands out the same ids, "1", "2" and so on.
        int next = 0;
        quillane::HtmlParser parser([] { return std::optional<QString>(); }, [&] { return QString::number(++next); });
        auto nodes = parser.parse(*fragment);
        benchmark::DoNotOptimize(nodes.data());
    }
    // Bytes of UTF-8, counted as in the Gumbo reference, so the two throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_PasteImportCollapseRules)->Unit(benchmark::kMillisecond);

void BM_PasteReferenceGumboAlone(benchmark::State& state) {
    const QByteArray& html = copiedHtml();
    for (auto _ : state) {
        GumboOptions options = kGumboDefaultOptions;
        // No parse errors are recorded, so the reference does not spend time collecting them.
        options.max_errors = 0;
        options.fragment_context = GUMBO_TAG_BODY;
        GumboOutput* output = gumbo_parse_with_options(&options, html.constData(), std::size_t(html.size()));
        benchmark::DoNotOptimize(output);
        // Freed inside the loop with the options it was made with, so memory does not grow and the
        // release is part of the time.
        gumbo_destroy_output(&options, output);
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_PasteReferenceGumboAlone)->Unit(benchmark::kMillisecond);

void BM_CopyNodesToHtmlAndText(benchmark::State& state) {
    // Made outside the loop, so only the copying is timed.
    const auto parts = wholeParts(makeNodes());
    for (auto _ : state) {
        auto copied = quillane::copyNodeParts(parts);
        benchmark::DoNotOptimize(copied.html.constData());
    }
}
BENCHMARK(BM_CopyNodesToHtmlAndText)->Unit(benchmark::kMillisecond);

// The same blocks and formats in a QTextDocument: headings, lists at their indents, bold and
// link runs; dividers as a horizontal-rule block.
void BM_CopyReferenceQTextDocumentToHtml(benchmark::State& state) {
    quillane::bench::ensureApplication();
    QTextDocument document;
    QTextCursor cursor(&document);
    const auto nodes = makeNodes();
    QTextCharFormat plain, bold, link;
    bold.setFontWeight(QFont::Bold);
    link.setAnchor(true);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A new QTextDocument already holds one empty block, which takes node 0.
        if (i > 0) cursor.insertBlock();
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(nodes[i].get());
        if (!text) {
            QTextBlockFormat rule;
            rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            cursor.setBlockFormat(rule);
            continue;
        }
        if (const auto* item = dynamic_cast<const kit::editor::ListItemNode*>(nodes[i].get())) {
            QTextListFormat list;
            list.setStyle(item->itemType() == kit::editor::ListItemType::ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            // A node's indent counts from 0 and Qt's list indent from 1, so block 2 at indent 2
            // becomes 3.
            list.setIndent(item->indent() + 1);
            // Makes a separate list for each item, even for neighbouring bullets.
            cursor.createList(list);
        } else if (nodes[i]->blockType() && nodes[i]->blockType()->id() == ids::header2) {
            QTextBlockFormat heading;
            heading.setHeadingLevel(2);
            cursor.setBlockFormat(heading);
        } else {
            // insertBlock() carries over the previous block's format; without this reset, block 7
            // would keep the ruler of divider 6.
            cursor.setBlockFormat(QTextBlockFormat());
        }
        const QString& t = text->text().text();
        link.setAnchorHref(QStringLiteral("https://x.test/%1").arg(i));
        cursor.insertText(t.left(16), plain);
        // The pieces match makeNodes' spans, whose end offsets are inclusive: 16 to 25 is 10
        // characters, 33 to 38 is 6.
        cursor.insertText(t.mid(16, 10), bold);
        cursor.insertText(t.mid(26, 7), plain);
        cursor.insertText(t.mid(33, 6), link);
        cursor.insertText(t.mid(39), plain);
    }
    // The document is complete by now, so only its conversion to HTML is timed.
    for (auto _ : state) {
        QString html = document.toHtml();
        benchmark::DoNotOptimize(html.constData());
    }
}
BENCHMARK(BM_CopyReferenceQTextDocumentToHtml)->Unit(benchmark::kMillisecond);

}  // namespace
