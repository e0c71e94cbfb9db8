#include "bench/support/editor_paragraphs.h"
#include "bench/support/editor_typing.h"
#include "bench/support/handing_over_body.h"
#include "bench/support/opened_page_runs.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/random.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kit::editor;
using namespace quillane;

constexpr int kLines = 5000;
constexpr int kTaskLines = 1000;
constexpr int kDividers = 250;
const QSize kWindow(800, 600);

// The task's notes: 5,000 lines, 1,000 task lines, 250 dividers, the rest paragraphs of 20 to 200
// characters with bold runs; shuffled from a fixed seed.
std::vector<NodePtr> nodes() {
    kit::SeededRandom random(17);
    const auto texts = quillane::bench::makeParagraphs(kLines);
    const auto bold = named(AttributionIds::bold);
    std::vector<NodePtr> out;
    for (int i = 0; i < kLines; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        if (i >= kTaskLines && i < kTaskLines + kDividers) {
            out.push_back(std::make_shared<DividerNode>(id, i % DividerNode::kColorCount, i % DividerNode::kVariantCount));
            continue;
        }
        quillane::bench::Paragraph paragraph = texts[std::size_t(i)];
        paragraph.text.truncate(20 + int(random.nextInt(181)));
        AttributedText text(paragraph.text);
        for (const auto& [s, e] : paragraph.bold)
            if (e <= paragraph.text.size()) text.addAttribution(bold, s, e - 1);
        if (i < kTaskLines) {
            TaskItemFields fields;
            fields.taskId = QStringLiteral("t") + id;
            fields.authorId = QStringLiteral("me");
            out.push_back(std::make_shared<TaskItemNode>(id, fields, std::move(text)));
        } else {
            out.push_back(std::make_shared<ParagraphNode>(id, std::move(text)));
        }
    }
    for (int i = kLines - 1; i > 0; --i) std::swap(out[std::size_t(i)], out[std::size_t(random.nextInt(i + 1))]);
    return out;
}

const kit::Delta& notes() {
    static const kit::Delta delta = EditorDocumentToDeltaConverter::nodesToDelta(nodes());
    return delta;
}

// The same paragraphs as the editor copies them to the clipboard's HTML.
const QString& html() {
    static const QString text = quillane::bench::copiedHtml(nodes());
    return text;
}

void ensureWidgets() { quillane::bench::ensureWidgets("task_details_bench"); }

// The details of one task in an 800 × 600 window: the view model's watches answer at once, the
// notes' editor over a live copy that the stand-in engine fills with the whole notes.
struct OpenDetails {
    kit::BehaviorSubject<std::optional<TaskItemModel>> task{std::optional<TaskItemModel>(model())};
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}}};
    std::shared_ptr<RealtimeDocumentSyncEngine> engine = std::make_shared<quillane::bench::HandingOverEngine>(notes());
    std::shared_ptr<RealtimeDocumentService> service = std::make_shared<quillane::bench::QuietService>();
    QWidget window;
    TaskDetailsPage* page = nullptr;

    static TaskItemModel model() {
        TaskItemModel t;
        t.id = QStringLiteral("task");
        t.title = QStringLiteral("Plan the trip");
        t.authorId = QStringLiteral("me");
        t.hasDescription = true;
        return t;
    }

    OpenDetails() {
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(kWindow);
        window.show();
    }

    // From the page's making (as the route "tasks/<id>" makes it) to its first frame.
    void openAndPaint(QImage& frame) {
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        watches.accountId = [] { return QStringLiteral("me"); };
        TaskDetailsPage::Services s;
        s.taskId = QStringLiteral("task");
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        const auto engine = this->engine;
        const auto service = this->service;
        s.makeNotes = [engine, service](QWidget* parent, bool dark, std::function<void()>,
                                        std::function<void(kit::editor::DocumentEditorView*)> onViewShown) -> QWidget* {
            ListEditor::Services notes;
            notes.onEditorShown = [onViewShown](ZynDocumentEditor* editor) {
                if (onViewShown && editor) onViewShown(editor->view());
            };
            notes.taskId = QStringLiteral("task");
            notes.accountId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("me"); };
            notes.watchTasksByIds = [](QStringList) { return kit::Stream<std::vector<TaskItemModel>>::never(); };
            notes.makeBody = [engine, service] { return std::make_shared<ForegroundDeltaDocument>(engine, service, nullptr, nullptr); };
            return new ListEditor(std::move(notes), dark, parent);
        };
        page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(QRect(QPoint(), kWindow));
        page->show();
        page->scrollView()->layoutNow();
        if (auto* editor = page->findChild<ZynDocumentEditor*>()) editor->view()->layoutNow();
        page->render(&frame);
    }
    int lines() const {
        auto* editor = page ? page->findChild<ListEditor*>() : nullptr;
        return editor ? editor->document().nodeCount() : -1;
    }
};

// Resident growth of the open details, and of the filled QTextEdit, each in a child of its own.
// These run first: a child forked after the timed runs have started the toolkit's threads can
// wait forever on a lock one of them held.
void taskDetailsMemory(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::openedPageMemoryRun(state, [] { notes(); }, [] {
        auto details = std::make_shared<OpenDetails>();
        QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
        details->openAndPaint(frame);
        return details;
    });
}
BENCHMARK(taskDetailsMemory)->Iterations(1);

void textEditMemory(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::textEditMemoryRun(state, [] { return html(); }, kWindow);
}
BENCHMARK(textEditMemory)->Iterations(1);

void taskDetailsOpened(benchmark::State& state) {
    ensureWidgets();
    notes();
    quillane::bench::openedPageRun<OpenDetails>(state, kWindow, kLines);
}
BENCHMARK(taskDetailsOpened)->Unit(benchmark::kMillisecond);

// The same paragraphs as HTML in a QTextEdit of the same size, to its first frame.
void textEditSetHtml(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::textEditSetHtmlRun(state, html(), kWindow);
}
BENCHMARK(textEditSetHtml)->Unit(benchmark::kMillisecond);

}  // namespace
