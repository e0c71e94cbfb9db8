// kit-editor-demo: the editor toolkit's view on a sample document.
//   --grab <png>        render the window offscreen into a PNG and quit
//   --theme light|dark  colours (light by default)
//   --size WxH          window size (800x600)
//   --empty             start with one empty paragraph instead of the sample
//   --state <file>      after every change write the document and selection there
//   --caret <node:offset>  start with the caret there and focus in the editor
//   --load <file>       open a document written by --state (paragraphs, named spans, selection)
//   --grab-when <file>  with --grab: grab (caret hidden) once that file exists, then quit
//   --page [offset]     the editor as a segment of a page under a pinned toolbar, with a footer,
//                       the page scrolled by `offset`
// Ctrl+B toggles bold: the demo binds it as its own keyboard action. Image blocks get a picture
// the demo paints itself (nothing is fetched).
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/demo/sample_document.h"
#include "kit/editor/view/clipboard.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/image_loader.h"
#include "kit/editor/view/link_tap_delegate.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

using namespace kit::editor;

namespace {

// Writes one line per node with tab-separated fields: id, type name and, for text nodes, the text
// and one field per span in the form name[start,end], with the end inclusive. The selection line
// comes last. load() relies on this field order.
QString describe(const Document& document, const DocumentComposer& composer) {
    QStringList lines;
    for (const auto& node : document.nodes()) {
        QString line = node->id() + QLatin1Char('\t') + node->typeName();
        if (const auto* text = dynamic_cast<const TextNode*>(node.get())) {
            line += QLatin1Char('\t') + text->text().text();
            for (const auto& span : text->text().spans())
                line += QStringLiteral("\t%1[%2,%3]").arg(span.attribution->id()).arg(span.start).arg(span.end);
        }
        lines << line;
    }
    lines << QStringLiteral("selection\t") + describeSelection(composer.selection());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Reads what describe() wrote: paragraphs with named spans, and the selection.
std::vector<NodePtr> load(const QString& path, std::optional<DocumentSelection>& selection) {
    // A file that cannot be opened gives an empty node list and leaves the selection untouched.
    QFile file(path);
    std::vector<NodePtr> nodes;
    if (!file.open(QIODevice::ReadOnly)) return nodes;
    static const QRegularExpression spanPattern(QStringLiteral("^(\\S+)\\[(\\d+),(\\d+)\\]$"));
    // Finds each node:offset pair inside the selection's description and ignores the words and
    // brackets around it.
    static const QRegularExpression positionPattern(QStringLiteral("([^:( ]+):(\\d+)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("selection")) {
            QList<DocumentPosition> positions;
            for (auto it = positionPattern.globalMatch(fields.value(1)); it.hasNext();) {
                const auto m = it.next();
                positions << textPosition(m.captured(1), m.captured(2).toInt());
            }
            // One pair is a caret; two are base and extent, in that order, so the direction of the
            // selection survives. Any other number leaves the selection unset.
            if (positions.size() == 1) selection = DocumentSelection::collapsed(positions[0]);
            if (positions.size() == 2) selection = DocumentSelection{positions[0], positions[1]};
            continue;
        }
        std::vector<AttributionSpan> spans;
        // Fields 0 to 2 are id, type name and text, so spans start at 3. A field that does not fit
        // the pattern is skipped.
        for (int i = 3; i < fields.size(); ++i)
            if (const auto m = spanPattern.match(fields[i]); m.hasMatch())
                spans.push_back({named(m.captured(1)), m.captured(2).toInt(), m.captured(3).toInt()});
        // The type name is not read: each node comes back as a plain paragraph. value() gives an
        // empty string for a missing field, so a line with only an id and a type name becomes an
        // empty paragraph.
        nodes.push_back(std::make_shared<ParagraphNode>(fields.value(0), AttributedText(fields.value(2), std::move(spans))));
    }
    return nodes;
}

// Requires Ctrl alone, so Ctrl+Shift+B is passed on to the other actions. Holding the key down
// toggles again with each repeat.
ExecutionInstruction ctrlBToToggleBold(EditorViewContext& context, const KeyEvent& event) {
    if (!event.isDownOrRepeat() || event.key != Qt::Key_B || !event.hasExactly(Qt::ControlModifier))
        return ExecutionInstruction::continueExecution;
    context.commonOps.toggleAttributions({named(AttributionIds::bold)});
    return ExecutionInstruction::haltExecution;
}

// Answers every image block, on the next turn of the event loop, with a painted landscape.
class PaintedImageLoader final : public EditorImageLoader {
public:
    void load(const QString&, std::function<void(QImage)> done) override {
        // The zero timer makes the answer asynchronous, as a real load would be: done never runs
        // before load() has returned. The URL plays no part, so every image block shows the same
        // picture.
        QTimer::singleShot(0, [done = std::move(done)] {
            QImage image(640, 240, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            QLinearGradient sky(0, 0, 0, 240);
            sky.setColorAt(0, QColor(0x5B, 0x9B, 0xD5));
            sky.setColorAt(1, QColor(0xCF, 0xE8, 0xF7));
            painter.fillRect(image.rect(), sky);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF, 0xD2, 0x4A));
            painter.drawEllipse(QPointF(500, 70), 34, 34);
            painter.setBrush(QColor(0x4E, 0x8B, 0x4A));
            painter.drawPolygon(QPolygonF{{0, 240}, {0, 170}, {160, 100}, {300, 180}, {420, 120}, {640, 190}, {640, 240}});
            // Painting has to end before the image is passed on, because the painter would
            // otherwise still be active on it while it is copied.
            painter.end();
            done(image);
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the named option, or an empty string when the option is absent or
    // comes last. The next argument is taken as it is, even if it is itself an option.
    auto value = [&](const char* name) {
        const int i = int(args.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const bool dark = value("--theme") == QLatin1String("dark");
    QSize size(800, 600);
    // "1024x768" is split at the x into 1024 and 768.
    if (const QString s = value("--size"); !s.isEmpty()) size = QSize(s.section(QLatin1Char('x'), 0, 0).toInt(), s.section(QLatin1Char('x'), 1, 1).toInt());

    std::optional<DocumentSelection> loadedSelection;
    std::vector<NodePtr> nodes = args.contains(QStringLiteral("--empty"))
                                     ? std::vector<NodePtr>{std::make_shared<ParagraphNode>(QStringLiteral("p"), AttributedText())}
                                     : demo::sampleDocument();
    // Loading replaces the nodes chosen above, so --load wins over --empty and the sample.
    if (const QString path = value("--load"); !path.isEmpty()) nodes = load(path, loadedSelection);
    auto document = std::make_shared<MutableDocument>(std::move(nodes));
    auto composer = std::make_shared<DocumentComposer>();
    Editor editor(EditContext(document, composer), defaultRequestHandlers());

    // Declared after the editor, so at the end of main the window and its child widgets are
    // destroyed first, while the editor that the view points to still exists.
    QWidget window;
    window.setWindowTitle(QStringLiteral("kit-editor-demo"));
    window.resize(size);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    DocumentEditorView::Props props;
    props.editor = &editor;
    props.stylesheet = Stylesheet::defaults(dark);
    props.stylesheet.documentPadding = QMarginsF(24, 24, 24, 24);
    // The demo's action becomes the second in the list, which must therefore already hold at least
    // one.
    props.keyboardActions.insert(props.keyboardActions.begin() + 1, ctrlBToToggleBold);
    // The same builders as the toolkit's default list, given a hint text; with an empty one the
    // hint builder would never apply.
    props.componentBuilders = defaultComponentBuilders(QStringLiteral("Start typing…"));
    props.clipboard = std::make_shared<SystemClipboard>();
    props.plugins.push_back(std::make_shared<InlineMarkdownPlugin>());
    props.tapDelegateFactories.push_back(LinkTapDelegate::factory());
    props.imageLoader = std::make_shared<PaintedImageLoader>();
    const bool inPage = args.contains(QStringLiteral("--page"));
    // In page mode the view starts without a parent, since placeInPage() puts it into the scroll
    // view below. The props are moved from here and must not be used afterwards.
    auto* view = new DocumentEditorView(std::move(props), inPage ? nullptr : &window);
    kit::sliver::SliverScrollView* page = nullptr;
    if (inPage) {
        page = new kit::sliver::SliverScrollView(&window);
        page->setGeometry(window.rect());
        auto* toolbar = new QLabel(QStringLiteral("  Toolbar"));
        toolbar->setAutoFillBackground(true);
        QPalette bar = toolbar->palette();
        bar.setColor(QPalette::Window, dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xF2, 0xF2, 0xF7));
        bar.setColor(QPalette::WindowText, dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1C, 0x1C, 0x1E));
        toolbar->setPalette(bar);
        page->addPinnedHeader(toolbar, 56, 56);
        view->placeInPage(*page);
        auto* footer = new QLabel(QStringLiteral("  End of the page"));
        footer->setPalette(bar);
        footer->setMinimumHeight(48);
        page->addBoxRow(footer);
        if (const double offset = value("--page").toDouble(); offset > 0)
            QTimer::singleShot(100, page, [page, offset] { page->scrollBy(offset); });
    } else {
        view->setGeometry(window.rect());
    }

    const QString statePath = value("--state");
    // Rewrites the whole file each time, so it holds the latest state and not a log. Without
    // --state it does nothing.
    auto writeState = [&] {
        if (statePath.isEmpty()) return;
        QFile file(statePath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(describe(*document, *composer).toUtf8());
    };
    auto subscription = editor.addListener([&](const EditEvents&) { writeState(); });

    // "p:3" places the caret in node p at offset 3; without a colon the offset is 0.
    if (const QString caret = value("--caret"); !caret.isEmpty()) {
        const QString id = caret.section(QLatin1Char(':'), 0, 0);
        const int offset = caret.section(QLatin1Char(':'), 1, 1).toInt();
        composer->setSelectionWithReason(DocumentSelection::collapsed(textPosition(id, offset)), SelectionReason::userInteraction);
    }
    // Runs after --caret, so a selection from the loaded file replaces that caret.
    if (loadedSelection) composer->setSelectionWithReason(loadedSelection, SelectionReason::userInteraction);
    window.show();
    view->setFocus();
    // Writes the starting state as well, so the file is there before the first edit.
    writeState();

    // Brings the layout up to date, the page before the view inside it, and hides the caret so
    // that the picture does not depend on the blink phase. The outcome is printed and flushed for
    // a calling script, and the application quits whether or not the file was saved.
    auto grabAndQuit = [&](const QString& path) {
        if (page) page->layoutNow();
        view->layoutNow();
        view->setCaretHidden(true);
        const bool saved = window.grab().save(path);
        std::fprintf(stdout, "%s %s\n", saved ? "grabbed" : "could not save", qPrintable(path));
        std::fflush(stdout);
        app.quit();
    };
    const QString trigger = value("--grab-when");
    QTimer poll;
    if (!trigger.isEmpty()) {
        // Checks for the trigger file every 100 ms, which lets a script drive the window first and
        // ask for the picture when it is ready.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFile::exists(trigger)) grabAndQuit(value("--grab"));
        });
        poll.start(100);
    }

    // Without a trigger the grab happens once, 300 ms after the start. The path is captured by
    // value because the variable ends with this if statement, long before the timer fires; the
    // other captures live until main returns.
    if (const QString grab = value("--grab"); !grab.isEmpty() && trigger.isEmpty())
        QTimer::singleShot(300, &window, [&, grab] { grabAndQuit(grab); });
    return app.exec();
}
