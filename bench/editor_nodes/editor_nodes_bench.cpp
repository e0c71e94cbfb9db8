// One character typed into line 2,500 of a 5,000-line body, as the open editor hands it to the
// body: written directly from the transaction's change log (the delta path), beside encoding the
// whole document and diffing it against the body before (the whole-document path), in one run;
// and the floor of any path, composing the one-character delta onto the body. Goals: the delta
// path at most 1/20 of the whole-document path and at most 3x the floor. Then one character
// that arrives from elsewhere at line 2,500, applied to an open editor through the realtime
// controller (decoding, the remote update command, the layout of an 800 x 600 view), beside
// decoding the body alone; goal at most 3x.
#include "kit/delta/delta.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/ui/document/editor/collaboration/document_change_log_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "kit/editor/view/document_editor_view.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kit::editor;
using namespace quillane;

constexpr int kLines = 5000;
constexpr int kTypedLine = 2500;

// A third task lines; the rest paragraphs with a bold run, bulleted items and, every tenth
// line, a divider.
std::vector<NodePtr> bodyLines() {
    std::vector<NodePtr> nodes;
    nodes.reserve(kLines);
    const auto bold = named(AttributionIds::bold);
    for (int i = 0; i < kLines; ++i) {
        const QString id = QStringLiteral("line-%1").arg(i);
        const QString text = QStringLiteral("Line %1 of the list, with a few words to edit").arg(i);
        if (i % 3 == 0) {
            TaskItemFields fields;
            fields.taskId = QStringLiteral("task-%1").arg(i);
            nodes.push_back(std::make_shared<TaskItemNode>(id, fields, AttributedText(text)));
        } else if (i % 10 == 5) {
            nodes.push_back(std::make_shared<DividerNode>(id, i % 5, i % 8));
        } else if (i % 3 == 1) {
            nodes.push_back(std::make_shared<ParagraphNode>(id, AttributedText(text, {AttributionSpan{bold, 5, 9}})));
        } else {
            nodes.push_back(std::make_shared<ListItemNode>(id, ListItemType::unordered, AttributedText(text)));
        }
    }
    return nodes;
}

// An editor over the body with the caret inside the typed line; every transaction's document
// changes go to `onChanges`.
struct TypingRig {
    explicit TypingRig(std::function<void(const DocumentChangeLog&)> onChanges)
        : document(std::make_shared<MutableDocument>(bodyLines())),
          composer(std::make_shared<DocumentComposer>(DocumentSelection::collapsed(textPosition(QStringLiteral("line-2500"), 10)))),
          editor(EditContext(document, composer), defaultRequestHandlers()),
          listening(document->addListener(std::move(onChanges))) {}
    void type() { editor.execute(request); }

    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    Editor editor;
    kit::Subscription listening;
    EditRequestPtr request = std::make_shared<InsertPlainTextAtCaretRequest>(QStringLiteral("x"));
};

void changeLogDelta(benchmark::State& state) {
    std::unique_ptr<DocumentChangeLogToDeltaConverter> converter;
    kit::Delta written;
    TypingRig rig([&](const DocumentChangeLog& changes) { written = converter->convert(changes).delta; });
    converter = std::make_unique<DocumentChangeLogToDeltaConverter>([&rig]() -> const Document& { return *rig.document; });
    for (auto _ : state) {
        rig.type();
        benchmark::DoNotOptimize(written);
    }
    if (written.isEmpty()) state.SkipWithError("no delta was written");
}
BENCHMARK(changeLogDelta)->Unit(benchmark::kMicrosecond);

void wholeDocumentDiff(benchmark::State& state) {
    kit::Delta body;
    kit::Delta written;
    TypingRig rig([&](const DocumentChangeLog&) {});
    body = EditorDocumentToDeltaConverter::editorDocumentToDelta(*rig.document);
    rig.listening = rig.document->addListener([&](const DocumentChangeLog&) {
        kit::Delta next = EditorDocumentToDeltaConverter::editorDocumentToDelta(*rig.document);
        written = CleanDeltaDiff::diff(body, next);
        body = std::move(next);
    });
    for (auto _ : state) {
        rig.type();
        benchmark::DoNotOptimize(written);
    }
    if (written.isEmpty()) state.SkipWithError("no delta was written");
}
BENCHMARK(wholeDocumentDiff)->Unit(benchmark::kMicrosecond);

// Typing alone, without writing anything for the body: what both paths above include.
void typingAlone(benchmark::State& state) {
    TypingRig rig([](const DocumentChangeLog&) {});
    for (auto _ : state) rig.type();
}
BENCHMARK(typingAlone)->Unit(benchmark::kMicrosecond);

// The floor: the one-character delta composed onto the body.
void composeOntoBody(benchmark::State& state) {
    auto document = std::make_shared<MutableDocument>(bodyLines());
    kit::Delta body = EditorDocumentToDeltaConverter::editorDocumentToDelta(*document);
    qsizetype at = 0;
    for (int i = 0; i < kTypedLine; ++i) at += EditorDocumentToDeltaConverter::nodeToDelta(document->nodeAt(i)).length();
    kit::Delta typed;
    typed.retain(at + 10).insert(QStringLiteral("x"));
    for (auto _ : state) {
        body = body.compose(typed);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(composeOntoBody)->Unit(benchmark::kMicrosecond);

// Where the typed line's text begins in the body.
qsizetype typedLineOffset(const kit::Delta& body) {
    qsizetype at = 0;
    const auto nodes = EditorDocumentToDeltaConverter::deltaToNodes(body);
    for (int i = 0; i < kTypedLine; ++i) at += EditorDocumentToDeltaConverter::nodeToDelta(nodes[std::size_t(i)]).length();
    return at;
}

void remoteCharacterIntoOpenEditor(benchmark::State& state) {
    auto document = std::make_shared<MutableDocument>(std::vector<NodePtr>{});
    auto composer = std::make_shared<DocumentComposer>();
    std::vector<EditRequestHandler> handlers = remoteUpdateRequestHandlers(nullptr);
    for (auto& handler : defaultRequestHandlers()) handlers.push_back(handler);
    Editor editor(EditContext(document, composer), handlers);
    RealtimeEditorController::Arguments arguments;
    arguments.difflessDeltas = true;
    arguments.document = document;
    arguments.editor = &editor;
    arguments.createFallbackDocument = [] { return std::vector<NodePtr>{}; };
    arguments.onLocalChange = [](kit::Delta) {};
    arguments.onLocalReplace = [](kit::Delta) {};
    RealtimeEditorController controller(std::move(arguments));
    editor.prependRequestHandlers({controller.editGuard()});

    DocumentEditorView::Props props;
    props.editor = &editor;
    props.componentBuilders = appNodeComponentBuilders(AppNodeViewOptions{});
    for (auto& builder : defaultComponentBuilders()) props.componentBuilders.push_back(builder);
    DocumentEditorView view(std::move(props));
    view.resize(800, 600);
    view.show();

    kit::Delta body = EditorDocumentToDeltaConverter::nodesToDelta(bodyLines());
    controller.replaceContents(body);
    view.layoutNow();
    kit::Delta typed;
    typed.retain(typedLineOffset(body) + 10).insert(QStringLiteral("y"));
    for (auto _ : state) {
        state.PauseTiming();
        body = body.compose(typed);
        state.ResumeTiming();
        controller.changeContents(body, typed);
        view.layoutNow();
    }
    if (document->nodeCount() != kLines) state.SkipWithError("the editor lost lines");
}
BENCHMARK(remoteCharacterIntoOpenEditor)->Unit(benchmark::kMicrosecond);

void decodeAlone(benchmark::State& state) {
    const kit::Delta body = EditorDocumentToDeltaConverter::nodesToDelta(bodyLines());
    for (auto _ : state) benchmark::DoNotOptimize(EditorDocumentToDeltaConverter::deltaToNodes(body));
}
BENCHMARK(decodeAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
