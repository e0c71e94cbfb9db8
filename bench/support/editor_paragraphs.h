/*
 * Generates one repeatable list of paragraphs and converts it into two document models, so that
 * both sides of a comparison hold the same content. The list is built on the first call of
 * fixture() and kept for the life of the process. editorNodes and textDocument only read it, each
 * turning its half-open ranges into the form its model takes. memoryPerThousand hands the shared
 * preparation and the build under measure to the child as separate callbacks.
 */
#pragma once

// The editor benchmarks' shared fixture: 10,000 paragraphs of 20 to 400 characters with bold
// and link ranges, as editor nodes and as a QTextDocument with the same text and formats, and
// the resident-memory measure run in a child process of its own.
#include "bench/support/process_memory.h"
#include "kit/async/random.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace quillane::bench {

using namespace kit::editor;

constexpr int paragraphCount = 10000;
constexpr int typedParagraph = 5000;

// One paragraph of the fixture: its text, and bold and link ranges over it.
struct Paragraph {
    QString text;
    std::vector<std::pair<int, int>> bold;  // [start, end) pairs
    std::vector<std::pair<int, int>> links;
};

inline std::vector<Paragraph> makeParagraphs(int count) {
    // The fixed seed gives the same list on every run. Adding, removing or reordering a draw below
    // changes the paragraphs that follow.
    kit::SeededRandom random(42);
    std::vector<Paragraph> out;
    out.reserve(std::size_t(count));
    static const QString words[] = {QStringLiteral("task"), QStringLiteral("list"), QStringLiteral("quill"),
                                    QStringLiteral("editor"), QStringLiteral("note"), QStringLiteral("sync")};
    for (int i = 0; i < count; ++i) {
        Paragraph p;
        const int length = 20 + int(random.nextInt(381));
        while (p.text.size() < length) p.text += words[random.nextInt(6)] + QLatin1Char(' ');
        // The loop adds whole words and overshoots: for length 20, three times "editor " makes 21
        // characters, cut here to 20.
        p.text.truncate(length);
        // Both ranges fit the shortest paragraph of 20 characters and do not overlap, so neither
        // needs clamping to the text.
        if (random.nextInt(3) == 0) p.bold.emplace_back(2, 12);
        if (random.nextInt(5) == 0) p.links.emplace_back(14, 19);
        out.push_back(std::move(p));
    }
    return out;
}

inline std::vector<NodePtr> editorNodes(const std::vector<Paragraph>& paragraphs) {
    const auto bold = named(QStringLiteral("bold"));
    const auto link = std::make_shared<LinkAttribution>(QStringLiteral("https://example.com"));
    std::vector<NodePtr> nodes;
    nodes.reserve(paragraphs.size());
    int i = 0;
    for (const auto& p : paragraphs) {
        AttributedText text(p.text);
        // The end passed here is the last character covered: [2, 12) becomes 2 to 11, the same ten
        // characters that textDocument selects.
        for (const auto& [s, e] : p.bold) text.addAttribution(bold, s, e - 1);
        for (const auto& [s, e] : p.links) text.addAttribution(link, s, e - 1);
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i++), std::move(text)));
    }
    return nodes;
}

inline std::unique_ptr<QTextDocument> textDocument(const std::vector<Paragraph>& paragraphs) {
    auto document = std::make_unique<QTextDocument>();
    // Without this the document would also hold an undo history of every insertion and format
    // change.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(700);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com"));
    bool first = true;
    for (const auto& p : paragraphs) {
        // A new QTextDocument already has one empty block, which takes the first paragraph.
        if (!first) cursor.insertBlock();
        first = false;
        const int blockStart = cursor.position();
        cursor.insertText(p.text, plain);
        auto apply = [&](int s, int e, const QTextCharFormat& format) {
            // A second cursor leaves the main one at the end of the text, where the next block
            // goes.
            QTextCursor c(document.get());
            c.setPosition(blockStart + s);
            c.setPosition(blockStart + e, QTextCursor::KeepAnchor);
            c.mergeCharFormat(format);
        };
        for (const auto& [s, e] : p.bold) apply(s, e, bold);
        for (const auto& [s, e] : p.links) apply(s, e, link);
    }
    return document;
}

inline void ensureApplication() {
    // QGuiApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "editor_model_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

inline const std::vector<Paragraph>& fixture() {
    static const auto paragraphs = makeParagraphs(paragraphCount);
    return paragraphs;
}

// Builds one side in a child process and reports its resident growth per 1,000 paragraphs.
template <class Build>
void memoryPerThousand(benchmark::State& state, Build build) {
    for (auto _ : state) {
        const long grown = ::bench::residentGrowthInChild(
            [] {
                fixture();
                ensureApplication();
            },
            [&build] { return build(fixture()); });
        if (grown < 0) {
            state.SkipWithError("child failed");
            return;
        }
        // Growth of 25,000 kB over 10,000 paragraphs reports 2,500.
        state.counters["kB_per_1000_paragraphs"] = double(grown) * 1000.0 / paragraphCount;
    }
}

}  // namespace quillane::bench
