/*
 * Builds the "make button" gallery page, one row for each state of the writer's buttons. A row
 * sets up a real document, composer, editor and MakeContext around a line of text, gives the
 * context to a toolbar, and then a callback drives that context into the state to show. The writer
 * behind it produces nothing, so a submitted generation stays under way until the row itself stops
 * it. Analytics events from the toolbar are printed through say().
 */
#include "ui/quillane/gallery/feature_blocks_page.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/quillane/ui/document/make/view/make_toolbar.h"
#include "ui/zyn_design/gallery/gallery_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace quillane::gallery {

namespace {

// A writer that writes nothing and never ends: the generation runs until stopped.
class QuietWriter final : public MakeWriter {
public:
    // Completes at once and reports nothing to the session; the factory below drops the session
    // reference it is given.
    QCoro::Task<> start() override { co_return; }
    void dispose() override {}
};

// One list of one line with its editor and writer, held by the row that shows its buttons.
struct WriterRig {
    // Members are destroyed in reverse order, so the rig lets go of the context first, then the
    // editor, then the composer and document the editor works on.
    std::shared_ptr<kit::editor::MutableDocument> document;
    std::shared_ptr<kit::editor::DocumentComposer> composer;
    std::unique_ptr<kit::editor::Editor> editor;
    std::shared_ptr<MakeContext> context;

    explicit WriterRig(const QString& text) {
        using namespace kit::editor;
        // The single paragraph has the id "p", which the rows pass to submitMake; the two must
        // stay the same.
        document = std::make_shared<MutableDocument>(std::vector<NodePtr>{std::make_shared<ParagraphNode>(QStringLiteral("p"), AttributedText(text))});
        // The caret stands at the end of the text: offset 15 for "Make: plan trip", 0 for the idle
        // row's empty text.
        composer = std::make_shared<DocumentComposer>(DocumentSelection::collapsed(textPosition(QStringLiteral("p"), int(text.size()))));
        editor = std::make_unique<Editor>(EditContext(document, composer), defaultRequestHandlers());
        MakeContext::Options options;
        options.uuid = QStringLiteral("gallery");
        options.makeWriterFactory = [](MakeSession&, const QString&, MakeLocation, const QString&) { return std::make_unique<QuietWriter>(); };
        context = std::make_shared<MakeContext>(std::move(options));
        // The context gets a plain pointer and does not own the editor, so the rig has to keep the
        // editor until the context is disposed.
        context->setEditorContent(MakeContext::EditorContent{editor.get(), {}, {}});
    }
    // The body of a destructor runs before the members go, so the editor still exists while the
    // context is disposed.
    ~WriterRig() { context->dispose(); }
};

// The make button idle, making (its "Stop" unfolded and the mark turning) and with the Undo a
// finished generation offers, each with the make icon at 16, 20 and 24 beside it.
QWidget* makeButtonPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setObjectName(QStringLiteral("makeButtonPage"));
    page->setMinimumSize(360, 300);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    const auto row = [&](const QString& caption, const QString& text, const std::function<void(MakeContext&)>& into) {
        column->addWidget(zyn::gallery::galleryCaption(caption, page));
        auto* line = new QWidget(page);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 12);
        // Held by value in the lambda connected to the toolbar's destroyed signal. Qt drops that
        // connection with its sender, after the toolbar's own destructor has run, and the rig goes
        // with it.
        auto rig = std::make_shared<WriterRig>(text);
        auto* toolbar = new MakeToolbar(rig->context, [](AnalyticsEvent event) { say(QStringLiteral("make: ") + event.name); }, line);
        // The caption keeps the names apart, as in "makeToolbar idle" and "makeToolbar with Undo".
        toolbar->setObjectName(QStringLiteral("makeToolbar ") + caption);
        // The rig lives as long as its buttons.
        QObject::connect(toolbar, &QObject::destroyed, [rig] {});
        // Runs once the toolbar exists, so the toolbar goes through the change of state instead of
        // being built in it.
        into(*rig->context);
        layout->addWidget(toolbar);
        layout->addSpacing(24);
        for (const double size : {16.0, 20.0, 24.0}) layout->addWidget(new ColoredMakeIcon(size, line));
        layout->addStretch(1);
        column->addWidget(line);
    };
    row(QStringLiteral("idle"), QString(), [](MakeContext&) {});
    row(QStringLiteral("making"), QStringLiteral("Make: plan trip"), [](MakeContext& context) { context.submitMake(QStringLiteral("p")); });
    row(QStringLiteral("with Undo"), QStringLiteral("Make: plan trip"), [](MakeContext& context) {
        context.submitMake(QStringLiteral("p"));
        context.stopMake();
    });
    column->addStretch(1);
    return page;
}

}  // namespace

void addMakeButtonPage() { zyn::gallery::addPage(QStringLiteral("make button"), makeButtonPage); }

}  // namespace quillane::gallery
