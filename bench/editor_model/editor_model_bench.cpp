/*
 * Times typing one character into the middle of a paragraph, and measures memory, for the kit's
 * editor model beside Qt's QTextDocument. Both typing runs build their document from the same
 * fixture and place the caret before the loop, so only the insertions are timed. The editor side
 * executes a request through the default handlers and reactions, while the Qt side inserts through
 * a QTextCursor. The memory runs hand memoryPerThousand a function that builds one kind of
 * document.
 */
#include "bench/support/editor_paragraphs.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kit::editor;
using namespace quillane::bench;

void editorTypedCharacter(benchmark::State& state) {
    auto document = std::make_shared<MutableDocument>(editorNodes(fixture()));
    const QString id = document->nodeAt(typedParagraph)->id();
    const int middle = std::static_pointer_cast<const TextNode>(document->nodeAt(typedParagraph))->text().length() / 2;
    auto composer = std::make_shared<DocumentComposer>(DocumentSelection::collapsed(textPosition(id, middle)));
    Editor editor(EditContext(document, composer), defaultRequestHandlers(), defaultEditorReactions());
    const auto request = std::make_shared<InsertPlainTextAtCaretRequest>(QStringLiteral("x"));
    // The document is not reset between iterations, so the typed paragraph keeps growing as the
    // run goes on.
    for (auto _ : state) editor.execute(request);
    benchmark::DoNotOptimize(document->nodeCount());
}
BENCHMARK(editorTypedCharacter)->Unit(benchmark::kMicrosecond);

void textCursorTypedCharacter(benchmark::State& state) {
    ensureApplication();
    auto document = textDocument(fixture());
    const QTextBlock block = document->findBlockByNumber(typedParagraph);
    QTextCursor cursor(document.get());
    // A block's length includes its separator, so a paragraph of 100 characters has length 101 and
    // the cursor lands at 50.
    cursor.setPosition(block.position() + block.length() / 2);
    for (auto _ : state) cursor.insertText(QStringLiteral("x"));
    benchmark::DoNotOptimize(document->blockCount());
}
BENCHMARK(textCursorTypedCharacter)->Unit(benchmark::kMicrosecond);

void editorMemory(benchmark::State& state) {
    memoryPerThousand(state, [](const std::vector<Paragraph>& p) { return std::make_shared<MutableDocument>(editorNodes(p)); });
}
BENCHMARK(editorMemory)->Iterations(1);

void textDocumentMemory(benchmark::State& state) {
    memoryPerThousand(state, [](const std::vector<Paragraph>& p) { return std::shared_ptr<QTextDocument>(textDocument(p)); });
}
BENCHMARK(textDocumentMemory)->Iterations(1);

}  // namespace
