#include "bench/support/editor_paragraphs.h"
#include "bench/support/handing_over_body.h"
#include "bench/support/editor_typing.h"
#include "bench/support/opened_page_runs.h"
#include "kit/async/random.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/page/tests/document_fakes.h"
#include "ui/quillane/ui/document/page/view/document_page.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kit::editor;
using namespace quillane;

constexpr int kLines = 5000;
constexpr int kTasks = 1000;
const QSize kWindow(800, 600);

// 5,000 lines: 1,000 task lines, 300 headings, 500 bulleted items, the rest paragraphs of 20 to
// 200 characters, some with bold and link ranges; shuffled from a fixed seed.
std::vector<NodePtr> nodes() {
    kit::SeededRandom random(11);
    const auto texts = quillane::bench::makeParagraphs(kLines);
    const auto bold = named(AttributionIds::bold);
    const auto link = std::make_shared<LinkAttribution>(QStringLiteral("https://example.com"));
    std::vector<NodePtr> out;
    for (int i = 0; i < kLines; ++i) {
        quillane::bench::Paragraph paragraph = texts[std::size_t(i)];
        paragraph.text.truncate(20 + int(random.nextInt(181)));
        AttributedText text(paragraph.text);
        for (const auto& [s, e] : paragraph.bold)
            if (e <= paragraph.text.size()) text.addAttribution(bold, s, e - 1);
        for (const auto& [s, e] : paragraph.links)
            if (e <= paragraph.text.size()) text.addAttribution(link, s, e - 1);
        const QString id = QStringLiteral("n%1").arg(i);
        if (i < kTasks) {
            TaskItemFields fields;
            fields.taskId = QStringLiteral("t") + id;
            fields.authorId = QStringLiteral("me");
            out.push_back(std::make_shared<TaskItemNode>(id, fields, std::move(text)));
        } else if (i < kTasks + 300) {
            out.push_back(std::make_shared<ParagraphNode>(id, std::move(text), NodeMetadata{{kBlockTypeKey, named(AttributionIds::header2)}}));
        } else if (i < kTasks + 800) {
            out.push_back(std::make_shared<ListItemNode>(id, ListItemType::unordered, std::move(text)));
        } else {
            out.push_back(std::make_shared<ParagraphNode>(id, std::move(text)));
        }
    }
    for (int i = kLines - 1; i > 0; --i) std::swap(out[std::size_t(i)], out[std::size_t(random.nextInt(i + 1))]);
    return out;
}

const kit::Delta& body() {
    static const kit::Delta delta = EditorDocumentToDeltaConverter::nodesToDelta(nodes());
    return delta;
}

// The same content as the editor copies it to the clipboard's HTML.
const QString& html() {
    static const QString text = quillane::bench::copiedHtml(nodes());
    return text;
}

void ensureWidgets() { quillane::bench::ensureWidgets("document_page_bench"); }

// One open page: the view model over stand-in domains, the page with the list editor over the
// live body, in an 800 × 600 window.
struct OpenPage {
    quillane::testing::Fakes fakes;
    std::shared_ptr<RealtimeDocumentSyncEngine> engine = std::make_shared<quillane::bench::HandingOverEngine>(body());
    std::shared_ptr<RealtimeDocumentService> service = std::make_shared<quillane::bench::QuietService>();
    std::shared_ptr<DocumentViewModel> model;
    QWidget window;
    DocumentPage* page = nullptr;

    OpenPage() {
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(kWindow);
        model = std::make_shared<DocumentViewModel>(fakes.collaborators());
        DocumentPage::Services services;
        const auto engine = this->engine;
        const auto service = this->service;
        services.makeEditor = [engine, service](QWidget* parent, bool dark, DocumentPage::Services::EditorHooks) -> QWidget* {
            ListEditor::Services s;
            s.listId = QStringLiteral("list");
            s.accountId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("me"); };
            s.watchTasksByIds = [](QStringList) { return kit::Stream<std::vector<TaskItemModel>>::never(); };
            s.makeBody = [engine, service] { return std::make_shared<ForegroundDeltaDocument>(engine, service, nullptr, nullptr); };
            return new ListEditor(std::move(s), dark, parent);
        };
        page = new DocumentPage(model, std::move(services), &window);
        page->setGeometry(QRect(QPoint(), kWindow));
        window.show();
    }

    // From initialize, the domains answering at once, to the content's first frame.
    void openAndPaint(QImage& frame) {
        kit::startDetached(model->initialize(QStringLiteral("list"), {}, std::nullopt, {}));
        fakes.rows[QStringLiteral("list")]->add(quillane::testing::row(QStringLiteral("list"), QStringLiteral("Trip")));
        fakes.filtered.add({});
        fakes.loading.add(false);
        if (auto* editor = page->findChild<ZynDocumentEditor*>()) editor->view()->layoutNow();
        page->render(&frame);
    }
    int lines() const {
        auto* editor = page->findChild<ListEditor*>();
        return editor ? editor->document().nodeCount() : -1;
    }
};

// Resident growth of the open page, and of the filled QTextEdit, each in a child of its own. These
// run first: a child forked after the timed runs have started the toolkit's threads can wait
// forever on a lock one of them held.
void documentPageMemory(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::openedPageMemoryRun(state, [] { body(); }, [] {
        auto page = std::make_shared<OpenPage>();
        QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
        page->openAndPaint(frame);
        return page;
    });
}
BENCHMARK(documentPageMemory)->Iterations(1);

void textEditMemory(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::textEditMemoryRun(state, [] { return html(); }, kWindow);
}
BENCHMARK(textEditMemory)->Iterations(1);

void documentPageOpened(benchmark::State& state) {
    ensureWidgets();
    body();
    quillane::bench::openedPageRun<OpenPage>(state, kWindow, kLines);
}
BENCHMARK(documentPageOpened)->Unit(benchmark::kMillisecond);

// The same content as HTML in a QTextEdit of the same size, to its first frame.
void textEditSetHtml(benchmark::State& state) {
    ensureWidgets();
    quillane::bench::textEditSetHtmlRun(state, html(), kWindow);
}
BENCHMARK(textEditSetHtml)->Unit(benchmark::kMillisecond);

}  // namespace
