// The editor view's clipboard and AI-writer keys, through real key events on the assembled
// editor: Ctrl+C and Ctrl+X in the app's HTML format on Qt's clipboard, Ctrl+V of another
// program's HTML (its task line becomes a task), the right-click menu and the selection it
// prepares, a finger held on the text (its touch menu, and the text's own tap and drag), Enter and Tab in a "Make:" prompt, and the bottom bar's make entry.
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"
#include "kit/engine/engine_instance.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/quillane/ui/document/make/make_suggested_prompts.h"
#include "ui/quillane/ui/document/make/view/make_paragraph_component.h"
#include "ui/quillane/ui/document/editor/content/editor_phone_toolbar.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_native_extensions/overlay_widget.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace zyn_document_editor_clipboard_test {

using namespace kit::editor;
using namespace kit::editor::testing;
using task_line_testing::Calls;
using task_line_testing::RecordingHandler;

// A writer that only notes its prompt.
class NotingWriter final : public MakeWriter {
public:
    // The log is taken by reference and appended to, so the list must outlive the writer. In these
    // tests it is the fixture's own list, which is still there when the writers are disposed.
    NotingWriter(QString prompt, QStringList& log) : prompt_(std::move(prompt)), log_(log) {}
    // Writes nothing into the session and completes at once, yet the session stays current
    // afterwards. The tests then play the writer themselves with beginNode, appendText and finish.
    QCoro::Task<> start() override {
        log_ << QStringLiteral("start ") + prompt_;
        co_return;
    }
    // Notes that the session let the writer go. A test that reads the log can therefore tell a
    // generation that was ended ("start plan", "dispose plan") from one still running ("start
    // plan").
    void dispose() override { log_ << QStringLiteral("dispose ") + prompt_; }

private:
    QString prompt_;
    QStringList& log_;
};

// Builds the assembled editor anew for each call of open() and records what leaves it: calls to
// the task handler, analytics, writers, opened tasks and lists. The editor view is a raw pointer
// to a child of the window, while the editor, document and make context it works on are members,
// so TearDown() takes the view down before they go.
class ZynDocumentEditorClipboardTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Puts the fake clock in force for the fixture's life, so holds, taps and animations advance
    // by clock.elapse() and not by waiting. It stands after the clock because members are
    // destroyed in reverse order, which ends the scope before the clock it was given.
    kit::ClockScope scope{clock, clock};
    // A fixed seed makes the suggested prompts the same from run to run. The tests still ask the
    // make context for the suggestion, so they do not depend on which one the seed picks.
    kit::SeededRandom random{7};
    // The view gets a plain pointer to this, so the engine has to stay alive until the view is
    // deleted.
    kit::EngineInstance engine;
    // Parent of the view, and the target of the touch events. It is declared before the editor and
    // so destroyed after it; a view left to its parent's destructor would outlive the editor it
    // points to.
    QWidget window;
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::unique_ptr<Editor> editor;
    std::shared_ptr<MakeContext> make;
    ZynDocumentEditor* view = nullptr;
    QStringList analytics;
    QStringList writers;
    QStringList openedTasks;
    QStringList openedLists;
    bool knownSublists = false;  // the page knows every sublist ("Groceries")
    // The session of the latest submitted prompt, noted by the writer factory and not owned here.
    // It dangles once its make context is gone, so tests that open the editor twice reset it
    // between runs.
    MakeSession* session = nullptr;
    // The answer given when the editor asks whether nodes may be deleted. It is read at the time
    // of the question, so a test can change it between two key presses.
    bool agree = true;

    // Assembles page, document, composer, editor, make context and view, then shows and lays them
    // out, so that positions can be read as soon as it returns. For a second call in one test the
    // earlier view must already be deleted, since the document, composer and editor under it are
    // replaced here.
    void open(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection, bool dark = false) {
        auto page = task_line_testing::recordingPageWithAnalytics(calls, analytics);
        page->generateTaskLink = [](const QString& taskId) { return QStringLiteral("https://app.example/tasks/") + taskId; };
        // Read just here, so a test has to set it before it calls open().
        if (knownSublists) {
            // Each id gets a holder that already has its value when it is returned, so the row has
            // the name "Groceries" to show without waiting for a load.
            page->sublistHolder = [](const QString& id) {
                auto held = std::make_shared<kit::BehaviorSubject<std::optional<Sublist>>>();
                held->add(Sublist{id, QStringLiteral("Groceries"), QString()});
                return held;
            };
            page->openList = [this](const QString& id) { openedLists << id; };
        }
        document = std::make_shared<MutableDocument>(std::move(nodes));
        composer = std::make_shared<DocumentComposer>(std::move(selection));
        // Notes how many nodes are asked about, then answers without suspending, so a confirmed
        // cut is not held up here by a wait.
        page->confirmNodesDeletion = [this](std::vector<NodePtr> nodes) -> QCoro::Task<bool> {
            calls->add(QStringLiteral("confirm %1").arg(nodes.size()));
            co_return agree;
        };
        auto handler = std::make_shared<RecordingHandler>(calls);
        editor = createZynDocumentEditor(composer, document, {nullptr, page, handler, {}});
        MakeContext::Options options;
        options.uuid = QStringLiteral("list-1");
        options.suggestions = std::make_shared<MakeSuggestedPrompts>(AppLocalizations::english(), random);
        // Called when a prompt is submitted. Keeping the session's address gives the test the
        // handle through which it streams content, and the returned writer logs under the prompt
        // text it was given.
        options.makeWriterFactory = [this](MakeSession& running, const QString& prompt, MakeLocation, const QString&) {
            session = &running;
            return std::make_unique<NotingWriter>(prompt, writers);
        };
        make = std::make_shared<MakeContext>(std::move(options));
        zyn::QuillaneThemeData::Args theme;
        if (dark) theme.brightness = zyn::Brightness::dark;
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData(theme));
        // The window paints its own background in the theme's colour, which auto-fill takes from
        // the palette's Window role. Without this a saved picture of the dark theme would have the
        // platform's default colour behind the view.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(&window).colorScheme().background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // The view takes the editor and engine as plain pointers and shares the document, composer
        // and make context. The same page and task handler that the editor was created with are
        // passed here, so keys and clicks land in the same records.
        view = new ZynDocumentEditor({.editor = editor.get(),
                                      .document = document,
                                      .composer = composer,
                                      .documentId = DocumentIdentifier::document(QStringLiteral("list-1")),
                                      .integrations = page,
                                      .taskItemNodeUpdateHandler = handler,
                                      .openTask = [this](const QString& taskId) { openedTasks << taskId; },
                                      .dark = dark,
                                      .makeContext = make,
                                      .engine = &engine},
                                     &window);
        view->resize(700, 500);
        window.resize(view->size());
        // A view made after the window was first shown (a second run in one test) shows too.
        view->show();
        window.show();
        // Key events and the caret depend on an active window and a focused inner view. The layout
        // is then forced and pending events are handled, because the tests read component
        // rectangles straight away.
        QApplication::setActiveWindow(&window);
        view->view()->setFocus();
        view->view()->layoutNow();
        QApplication::processEvents();
    }
    // The view goes first, while the editor, document and make context it uses still exist. Tests
    // that open the editor several times call this themselves and the framework calls it once more
    // at the end; with the pointer set to null, that second delete does nothing.
    void TearDown() override {
        delete view;
        view = nullptr;
        make.reset();
    }
    // Keys go to the inner editor view, which has the focus, and not to the widget around it.
    // Events are handled before returning, so callers can check the result of queued work at once.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view->view(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Looks the component up in the current layout. A change of the document or caret can put
    // another component in its place, so tests ask again after such a change and do not keep the
    // pointer.
    const DocumentComponent* componentOf(const QString& nodeId) const { return view->view()->documentLayout().componentByNodeId(nodeId); }
    // The window for the developers' eyes, in $QUILLANE_SHOTS_DIR when set.
    void save(const QString& name) {
        const QByteArray dir = qgetenv("QUILLANE_SHOTS_DIR");
        if (dir.isEmpty()) return;
        // The layout is brought up to date before the grab, so the picture shows the state just
        // checked and not the one before it.
        view->view()->layoutNow();
        QApplication::processEvents();
        window.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }
    // A point at the given fraction of the line's width and at half its height, in screen
    // coordinates. The fraction is of the whole line and not of its words: 0.02 falls on the first
    // letters, 0.95 beyond a short text. The node must be laid out, since its rectangle is used
    // unchecked.
    QPoint globalPointIn(const QString& nodeId, qreal xFraction) const {
        const QRectF rect = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(nodeId));
        return view->view()->mapToGlobal(QPointF(rect.left() + rect.width() * xFraction, rect.center().y()).toPoint());
    }
};

TEST_F(ZynDocumentEditorClipboardTest, CtrlCAndCtrlXPutTheAppsHtmlAndTextOnTheClipboard) {
    // The selection runs over all of "Plan" and the first four letters of "pack bags", so the
    // copied HTML must hold one whole line and one cut short, each with its own tag.
    open({header("h", "Plan"), paragraph("p", "pack bags"), paragraph("z", "end")}, selection("h", 0, "p", 4));
    press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->html(), QStringLiteral("<h1 data-quillane-whitespace=\"preserve\">Plan</h1><p data-quillane-whitespace=\"preserve\">pack</p>"));
    EXPECT_EQ(copied->text(), QStringLiteral("Plan\npack"));
    EXPECT_EQ(describeDocument(*document), "P h(header1) 'Plan' | P p 'pack bags' | P z 'end'");

    // A refused cut comes first and must leave the document as it was. The count in the question
    // is 2 because the selection touches two nodes, "h" and "p", although neither "p" nor its text
    // would go entirely.
    agree = false;
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(calls->list.last(), QStringLiteral("confirm 2"));
    EXPECT_EQ(describeDocument(*document), "P h(header1) 'Plan' | P p 'pack bags' | P z 'end'");
    agree = true;
    press(Qt::Key_X, Qt::ControlModifier);
    // What is left of "p" joins the first selected line: "h" loses "Plan", "p" loses "pack", and "
    // bags" ends up in "h", which keeps its id and its header type.
    EXPECT_EQ(describeDocument(*document), "P h(header1) ' bags' | P z 'end'");
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QStringLiteral("Plan\npack"));
}

TEST_F(ZynDocumentEditorClipboardTest, CtrlVPastesAnotherProgramsHtmlAsLinesAndTasks) {
    open({paragraph("a", "first"), paragraph("e", "")}, caret("e", 0));
    // The clipboard takes ownership of the data in setMimeData, so it is allocated here and not
    // deleted by the test.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<meta charset=utf-8><h2>Trip</h2><ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"false\">"
                                 "Book <b>flights</b></li></ul><p>see https://x.test/</p>"));
    // The same content is offered as plain text too. The header, the task and the bold range
    // checked below can come from the HTML alone, so they show which of the two was used.
    data->setText(QStringLiteral("Trip\nBook flights\nsee https://x.test/"));
    QApplication::clipboard()->setMimeData(data);
    press(Qt::Key_V, Qt::ControlModifier);
    const QStringList lines = describeDocument(*document).split(QStringLiteral(" | "));
    // "first" and the three pasted lines make four, so the empty line the caret stood on does not
    // remain as a fifth.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "P a 'first'");
    // Pasted nodes get ids the test cannot know, so these lines are compared by their ends and
    // contents. In the task, "Book " takes offsets 0 to 4 and "flights" 5 to 11, which gives the
    // inclusive range bold[5,11].
    EXPECT_TRUE(lines[1].endsWith("(header2) 'Trip'")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("X ") && lines[2].contains("'Book flights' bold[5,11]")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith("'see https://x.test/'")) << lines[3].toStdString();
    // The id is read from the pasted document, then looked for among the recorded calls: a pasted
    // task must also be announced to the task handler, not just appear as a line.
    const QString taskId = document->nodeAt(2)->id();
    EXPECT_TRUE(calls->list.contains(QStringLiteral("created ") + taskId));
    EXPECT_EQ(composer->selection()->extent.nodeId, document->nodeAt(3)->id());
}

// One item offering a picture in two file formats (and what Qt lists for another X program's
// offer beside them) pastes one attachment line.
TEST_F(ZynDocumentEditorClipboardTest, CtrlVPastesAPictureOfferedAsPngAndTiffAsOneAttachment) {
    open({paragraph("a", "first"), paragraph("e", "")}, caret("e", 0));
    auto* data = new QMimeData;
    // Both byte arrays are given their length explicitly. The TIFF bytes contain a zero, at which
    // a length taken from the string would stop: 3 bytes in place of 8.
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\npng-bytes", 17));
    data->setData(QStringLiteral("image/tiff"), QByteArray("II*\0tiff", 8));
    // What Qt lists for another X program's offer besides its own formats.
    data->setData(QStringLiteral("application/x-qt-image"), QByteArray("\x89PNG\r\n\x1a\npng-bytes", 17));
    data->setData(QStringLiteral("TARGETS"), QByteArray(24, 'x'));
    data->setData(QStringLiteral("MULTIPLE"), QByteArray());
    data->setData(QStringLiteral("TIMESTAMP"), QByteArray(4, 'x'));
    data->setData(QStringLiteral("SAVE_TARGETS"), QByteArray());
    QApplication::clipboard()->setMimeData(data);
    press(Qt::Key_V, Qt::ControlModifier);
    const QStringList lines = describeDocument(*document).split(QStringLiteral(" | "));
    // Two lines are "first" and one attachment in place of the empty line. A paste that took each
    // image format as a picture of its own would give three or more.
    ASSERT_EQ(lines.size(), 2) << describeDocument(*document).toStdString();
    EXPECT_EQ(lines[0], "P a 'first'");
    EXPECT_TRUE(lines[1].endsWith("(attachment)")) << lines[1].toStdString();
}

TEST_F(ZynDocumentEditorClipboardTest, TheRightClickMenuEndsWithCutCopyPasteAndPreparesTheSelection) {
    // The sublist row between the two paragraphs is a line without text, for the last of the three
    // right clicks: inside the selection, outside it, and on a line with no caret position in
    // words.
    open({paragraph("a", "alpha beta"), std::make_shared<SublistNode>("s", "list-2"), paragraph("b", "gamma")}, selection("a", 0, "a", 5));
    {
        // The caller owns the returned menu. The point near the left edge lies on "alpha", inside
        // the selection, so opening the menu must leave the selection alone for Copy to act on.
        std::unique_ptr<QMenu> menu(view->contextMenu(globalPointIn("a", 0.02)));
        QStringList entries;
        for (QAction* action : menu->actions()) entries << action->text() + QLatin1Char(' ') + action->shortcut().toString();
        EXPECT_EQ(entries, (QStringList{"Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V"}));
        EXPECT_EQ(*composer->selection(), selection("a", 0, "a", 5));  // inside the selection: kept
        // Index 1 is Copy, by the order just checked. Triggering the action shows that the entry
        // is wired to the clipboard and not merely listed.
        menu->actions().at(1)->trigger();
        EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QStringLiteral("alpha"));
    }
    // Far right of "gamma", outside the selection, so the old selection gives way to a caret in
    // the clicked line. Cut and Copy then no longer refer to text elsewhere.
    std::unique_ptr<QMenu> elsewhere(view->contextMenu(globalPointIn("b", 0.95)));
    ASSERT_TRUE(composer->selection());
    EXPECT_TRUE(composer->selection()->isCollapsed());
    EXPECT_EQ(composer->selection()->extent.nodeId, QStringLiteral("b"));
    // On a sublist row no caret can be placed in text, so the expected result is no selection at
    // all rather than the caret left over from "b".
    std::unique_ptr<QMenu> onSublist(view->contextMenu(globalPointIn("s", 0.5)));
    EXPECT_FALSE(composer->selection());
}

// A finger held on the text opens the touch menu of Cut, Copy and Paste over the lifted line; held
// inside an expanded selection, the menu acts on that selection, and the finger moving once the
// menu is open selects nothing. A short tap and a finger that moves first keep the text's own
// behaviour (the caret, a selection from where it went down), inside a selection too.
TEST_F(ZynDocumentEditorClipboardTest, AFingerHeldOnTheTextOpensItsTouchMenuWhoseEntriesActOnTheSelection) {
    using zyn::drag_interaction::OverlayWidget;
    // One touch from press to lift, with what must hold afterwards. Each case gets a fresh editor,
    // so the rows do not depend on their order.
    struct Case {
        const char* name;
        // The selection before the touch. Without one, the check that the open menu kept the
        // starting selection is skipped.
        std::optional<DocumentSelection> start;
        DocumentPosition down;  // where the finger goes down
        // The finger moves first to the end of "b" after 50 ms (before the long press is recognised).
        bool movesFirst;
        // Counted from the press on the fake clock, any early move included: 1000 is long enough
        // for the long press, 100 is a tap.
        int liftAfterMs;
        QString entry;  // the touch menu's entry tapped; empty: the menu must not open
        QString document;
        DocumentSelection selectionAfter;
        QString clipboard;  // checked when not empty
    };
    const QString untouched = QStringLiteral("P a 'alpha beta' | P b 'second'");
    const auto at = [](const char* node, int offset) { return textPosition(QString::fromUtf8(node), offset); };
    // Pasting "XY" at offset 3 of "second" gives "sec" + "XY" + "ond" with the caret at 3 + 2 = 5.
    // Cutting "alpha" leaves " beta" with the caret at 0. The moving finger selects from where it
    // went down to offset 6, the end of "second", and drops the earlier selection.
    const std::vector<Case> cases = {
        {"held in the selection, Copy", selection("a", 0, "a", 5), at("a", 2), false, 1000, "Copy", untouched, selection("a", 0, "a", 5), "alpha"},
        {"held in the selection, Cut", selection("a", 0, "a", 5), at("a", 2), false, 1000, "Cut", "P a ' beta' | P b 'second'", caret("a", 0), "alpha"},
        {"held at a caret, Paste", std::nullopt, at("b", 3), false, 1000, "Paste", "P a 'alpha beta' | P b 'secXYond'", caret("b", 5), ""},
        {"a short tap beside the selection", selection("a", 0, "a", 5), at("b", 6), false, 100, "", untouched, caret("b", 6), ""},
        {"a short tap in the selection", selection("a", 0, "a", 5), at("a", 2), false, 100, "", untouched, caret("a", 2), ""},
        {"a finger that moves first", std::nullopt, at("a", 10), true, 1000, "", untouched, selection("a", 10, "b", 6), ""},
        {"a finger that moves first from the selection", selection("a", 0, "a", 5), at("a", 2), true, 1000, "", untouched,
         selection("a", 2, "b", 6), ""},
    };
    QPointingDevice* finger = QTest::createTouchDevice();
    // The middle of the caret's box at a position, in the window.
    const auto pointAt = [&](const DocumentPosition& position) {
        // The caret's box is relative to its component, so the line's top left corner is added
        // first. The sum is in the inner view's coordinates and goes by way of the screen to the
        // window's, because the touches are sent to the window.
        const auto* component = componentOf(position.nodeId);
        const QRectF line = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(position.nodeId));
        const QPointF inLine = component->rectForPosition(position.nodePosition).center();
        return window.mapFromGlobal(view->view()->mapToGlobal((line.topLeft() + inLine).toPoint()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's view still refers to the document and editor that open() is about to
        // replace, so it has to go first. For the first case this deletes null.
        delete view;
        view = nullptr;
        open({paragraph("a", "alpha beta"), paragraph("b", "second")}, c.start);
        // Set again for each case, so that "alpha" found later was copied by this case and not
        // left by an earlier one, and Paste has known text to insert.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("XY"));
        QApplication::clipboard()->setMimeData(data);
        const QPoint down = pointAt(c.down);
        const QPoint movedTo = pointAt(textPosition(QStringLiteral("b"), 6));
        // The temporary sequence sends its event when it is destroyed at the end of the statement.
        // The finger is therefore already down when the clock moves on.
        QTest::touchEvent(&window, finger).press(0, down);
        int heldMs = 0;
        if (c.movesFirst) {
            clock.elapse(std::chrono::milliseconds(50));
            heldMs = 50;
            QTest::touchEvent(&window, finger).move(0, movedTo);
        }
        // The time already spent moving is taken off, so the lift still comes at liftAfterMs: 1000
        // - 50 = 950 more for a finger that moves first.
        clock.elapse(std::chrono::milliseconds(c.liftAfterMs - heldMs));
        std::shared_ptr<OverlayWidget> overlay = OverlayWidget::shownIn(&window);
        // Applies to a menu that opened while the finger was still down. A missing menu is not
        // reported here but by the assertion after the lift.
        if (!c.entry.isEmpty() && overlay) {
            // Open, the finger moves on before it lets go: the text selects nothing more.
            QTest::touchEvent(&window, finger).move(0, down + QPoint(0, 12));
            QTest::touchEvent(&window, finger).move(0, down + QPoint(30, 24));
            clock.elapse(std::chrono::milliseconds(50));
        }
        QTest::touchEvent(&window, finger).release(0, c.movesFirst ? movedTo : down);
        clock.elapse(std::chrono::milliseconds(100));
        QApplication::processEvents();
        // Looked up again, since the lift and the time after it could have closed or opened a
        // menu. It is this later state that the case describes.
        overlay = OverlayWidget::shownIn(&window);
        if (c.entry.isEmpty()) {
            EXPECT_FALSE(overlay) << "no touch menu";
        } else {
            ASSERT_TRUE(overlay) << "the touch menu opens";
            // Compared before an entry is tapped. The finger's drift over the open menu must not
            // have changed the selection the entry is going to act on.
            if (c.start) {
                ASSERT_TRUE(composer->selection());
                EXPECT_EQ(*composer->selection(), *c.start) << "the menu's selection";
            }
            const auto levels = overlay->menuStack()->levels();
            ASSERT_EQ(levels.size(), 1u);
            QStringList titles;
            std::optional<QPoint> entry;
            for (const auto& row : levels[0].rows) {
                titles << row.title;
                // Row rectangles are relative to the menu, so the menu's own corner is added to
                // get a point at which the window can be touched.
                if (row.title == c.entry) entry = (row.rect.center() + overlay->geometry().menu->rect.topLeft()).toPoint();
            }
            EXPECT_EQ(titles, (QStringList{"Cut", "Copy", "Paste"}));
            // The lifted picture is the line under the finger, not the whole text.
            const auto geometry = overlay->geometry();
            // The picture is taken from the preview when there is one and otherwise from the
            // primary lift. The limit of 80 is well below the view's height of 500.
            const QRectF lifted = geometry.preview ? geometry.preview->rect : geometry.primaryLift.rect;
            EXPECT_LT(lifted.height(), 80) << "lifted " << lifted.height();
            ASSERT_TRUE(entry);
            // A second touch with its own id, 1, as the first finger has already been lifted. The
            // 40 ms between press and lift keep it a tap.
            QTest::touchEvent(&window, finger).press(1, *entry);
            clock.elapse(std::chrono::milliseconds(40));
            QTest::touchEvent(&window, finger).release(1, *entry);
        }
        // Queued events and timed animations can each set off the other, so both are advanced in
        // turns: ten rounds make one second on the fake clock, after which the menu must be gone
        // and the entry's work done.
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            clock.elapse(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(OverlayWidget::shownIn(&window));
        EXPECT_EQ(describeDocument(*document), c.document);
        ASSERT_TRUE(composer->selection());
        // Compared as descriptions, so a failure prints node ids and offsets that can be read.
        EXPECT_EQ(describeSelection(*composer->selection()), describeSelection(c.selectionAfter));
        if (!c.clipboard.isEmpty()) {
            EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), c.clipboard);
        }
    }
}

// A finger held on a task line opens its own menu's entries as the touch menu, then the editor's
// Cut, Copy and Paste, and its task's details do not open; its "Copy link" copies the task's link.
// A short tap there opens the details, as a click does. The line's box likewise: held, the menu;
// tapped, the task completes.
TEST_F(ZynDocumentEditorClipboardTest, AFingerHeldOnATaskLineOffersItsOwnEntriesBeforeTheEditors) {
    using zyn::drag_interaction::OverlayWidget;
    // The id comes back in each later check: in the copied link, in the opened task and in the
    // recorded completion.
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-t");
    fields.authorId = QStringLiteral("me");
    open({paragraph("a", "alpha"), std::make_shared<TaskItemNode>(QStringLiteral("t"), fields, AttributedText(QStringLiteral("call mom")))},
         caret("a", 0));
    // A taller window than open() makes, to leave space around the longer menu. Positions change
    // with the size, so the layout is renewed before the touch points are worked out.
    view->resize(700, 900);
    window.resize(view->size());
    view->view()->layoutNow();
    QApplication::processEvents();
    QPointingDevice* finger = QTest::createTouchDevice();
    // Past the title's words, where a click opens the task's details.
    const QPoint at = window.mapFromGlobal(globalPointIn("t", 0.8));
    QTest::touchEvent(&window, finger).press(0, at);
    clock.elapse(std::chrono::milliseconds(1000));
    QTest::touchEvent(&window, finger).release(0, at);
    clock.elapse(std::chrono::milliseconds(100));
    QApplication::processEvents();
    // The first finger is already up here, so an open details page would have been recorded by
    // now. The menu and the empty list together show that the hold replaced the tap.
    const auto overlay = OverlayWidget::shownIn(&window);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(openedTasks.isEmpty()) << "the details do not open under the menu";
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    QStringList titles;
    std::optional<QPoint> copyLink;
    for (const auto& row : levels[0].rows) {
        titles << (row.kind == zyn::mobile_menu::MenuStack::RowInfo::Kind::separator ? QStringLiteral("-") : row.title);
        if (row.title == QStringLiteral("Copy link")) copyLink = (row.rect.center() + overlay->geometry().menu->rect.topLeft()).toPoint();
    }
    // Eight is the seven entries checked next and at least one more of the task's own before them.
    // The entries further up are left open, and the check is on the tail, where the task's menu
    // meets the editor's.
    ASSERT_GE(titles.size(), 8) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.mid(titles.size() - 7), (QStringList{"Copy link", "-", "Delete", "-", "Cut", "Copy", "Paste"})) << titles.join(", ").toStdString();
    ASSERT_TRUE(copyLink);
    QTest::touchEvent(&window, finger).press(1, *copyLink);
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(&window, finger).release(1, *copyLink);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        clock.elapse(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    // The page's link builder made this address from the task's id, so the entry used the id of
    // the held line.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://app.example/tasks/task-t"));
    EXPECT_TRUE(openedTasks.isEmpty());

    // The same point as the hold, now for 80 ms. Duration is the one difference between the two
    // touches, and here it decides for the details.
    QTest::touchEvent(&window, finger).press(2, at);
    clock.elapse(std::chrono::milliseconds(80));
    QTest::touchEvent(&window, finger).release(2, at);
    clock.elapse(std::chrono::milliseconds(100));
    QApplication::processEvents();
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    EXPECT_EQ(openedTasks, QStringList{"task-t"});

    // The line's box takes a press itself: held, it opens the menu and leaves the task open; tapped,
    // it completes the task.
    const auto* line = componentOf(QStringLiteral("t"));
    // The box has no text position of its own, so its place is worked out from the first caret
    // position in the title: 17 to the left of it, at the same height.
    const QRectF lineRect = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("t")));
    const QRectF first = line->rectForPosition(TextNodePosition{0});
    const QPoint box = window.mapFromGlobal(view->view()->mapToGlobal((lineRect.topLeft() + QPointF(first.left() - 17, first.center().y())).toPoint()));
    // Read afresh at each call, so the same check serves before, during and after the tap on the
    // box.
    const auto completions = [&] { return calls->list.filter(QStringLiteral("completed task-t")); };
    QTest::touchEvent(&window, finger).press(3, box);
    clock.elapse(std::chrono::milliseconds(1000));
    QTest::touchEvent(&window, finger).release(3, box);
    clock.elapse(std::chrono::milliseconds(100));
    // (A completion started by the press would have been kept by the end of the hold and the
    // menu's closing.)
    QApplication::processEvents();
    const auto held = OverlayWidget::shownIn(&window);
    ASSERT_TRUE(held) << "held on the box";
    EXPECT_TRUE(completions().isEmpty());
    const QRectF menuRect = held->geometry().menu->rect;
    // The lower left corner of the window, to close the menu by a tap outside it. The assertion
    // after it makes sure the point is not on an entry, where the tap would run a command instead.
    const QPoint beside(5, window.height() - 5);
    ASSERT_FALSE(menuRect.contains(beside));
    QTest::touchEvent(&window, finger).press(4, beside);
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(&window, finger).release(4, beside);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        clock.elapse(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    // Checked once more after a full second of closing, so a completion begun by the long press
    // and merely delayed would show up here.
    EXPECT_TRUE(completions().isEmpty());
    QTest::touchEvent(&window, finger).press(5, box);
    clock.elapse(std::chrono::milliseconds(80));
    QTest::touchEvent(&window, finger).release(5, box);
    // The completion is kept once its 750 ms on the line are over.
    for (int i = 0; i < 15; ++i) {
        // Fifteen rounds of 100 ms are 1500 ms, twice the time the completion waits on the line.
        QApplication::processEvents();
        clock.elapse(std::chrono::milliseconds(100));
    }
    // The exact list also rules out a second completion, whether left from the hold or caused by
    // press and lift both counting.
    EXPECT_EQ(completions(), QStringList{"completed task-t true"});
}

// A sublist row opens its list at a press of the mouse; a finger held on it opens its own menu's
// entries (then the editor's) and no list, and a finger's tap opens the list at the lift.
TEST_F(ZynDocumentEditorClipboardTest, AFingerHeldOnASublistRowOpensItsMenuAndATapOpensItsList) {
    using zyn::drag_interaction::OverlayWidget;
    // Set before open(), which reads it to give the page the sublist's name and a way to open
    // lists. Without it openedLists would stay empty whatever the finger did.
    knownSublists = true;
    open({paragraph("a", "alpha"), std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("list-2")), paragraph("b", "end")},
         caret("a", 0));
    view->resize(700, 900);
    window.resize(view->size());
    // The row's place is read from the layout, so the new size has to be applied before the touch
    // point is computed.
    view->view()->layoutNow();
    QApplication::processEvents();
    QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint at = window.mapFromGlobal(globalPointIn("s", 0.3));
    QTest::touchEvent(&window, finger).press(0, at);
    clock.elapse(std::chrono::milliseconds(1000));
    QTest::touchEvent(&window, finger).release(0, at);
    clock.elapse(std::chrono::milliseconds(100));
    QApplication::processEvents();
    const auto overlay = OverlayWidget::shownIn(&window);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(openedLists.isEmpty()) << "the list does not open under the menu";
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    QStringList titles;
    for (const auto& row : levels[0].rows)
        titles << (row.kind == zyn::mobile_menu::MenuStack::RowInfo::Kind::separator ? QStringLiteral("-") : row.title);
    // Five is the row's first entry plus the four of the checked tail. What lies between them is
    // left open.
    ASSERT_GE(titles.size(), 5) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.first(), QStringLiteral("Remove from this list")) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.mid(titles.size() - 4), (QStringList{"-", "Cut", "Copy", "Paste"})) << titles.join(", ").toStdString();
    const QPoint beside(5, window.height() - 5);
    ASSERT_FALSE(overlay->geometry().menu->rect.contains(beside));
    // Closes the menu by a tap beside it, and that tap must not reach the page as a press on the
    // row: the opened lists are still empty afterwards.
    QTest::touchEvent(&window, finger).press(1, beside);
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(&window, finger).release(1, beside);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        clock.elapse(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    EXPECT_TRUE(openedLists.isEmpty());

    QTest::touchEvent(&window, finger).press(2, at);
    clock.elapse(std::chrono::milliseconds(80));
    // A mouse opens the list at the press, but a finger still down may yet become a hold, so
    // nothing can be decided before the lift.
    EXPECT_TRUE(openedLists.isEmpty()) << "not at the press";
    // No time passes on the fake clock after this, so the list has to open with the lift itself
    // and not after a delay.
    QTest::touchEvent(&window, finger).release(2, at);
    QApplication::processEvents();
    EXPECT_EQ(openedLists, QStringList{"list-2"});
}

TEST_F(ZynDocumentEditorClipboardTest, EnterSubmitsAPromptAndTabFillsInItsSuggestion) {
    // Two spellings of a prompt: "Make: " with its space, caret at 6, and "make:" in lower case
    // without one, caret at 5.
    open({paragraph("p", "Make: "), paragraph("q", "make:")}, caret("p", 6));
    // Shift+Tab must not fill in the suggestion. It is tried first, while the prompt is still
    // empty and a plain Tab would work.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(describeDocument(*document), "P p 'Make: ' | P q 'make:'");
    press(Qt::Key_Tab);
    const QString suggestion = make->getSuggestedPromptForNodeId(QStringLiteral("p"));
    EXPECT_FALSE(suggestion.isEmpty());
    EXPECT_EQ(describeDocument(*document), QStringLiteral("P p 'Make: %1' | P q 'make:'").arg(suggestion));
    // The caret goes to the end of what was filled in, 6 for "Make: " plus the suggestion's
    // length, so typing continues the prompt.
    EXPECT_EQ(*composer->selection(), caret("p", int(6 + suggestion.size())));

    editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(caret("q", 5), SelectionChangeType::placeCaret,
                                                                          SelectionReason::userInteraction)});
    // For a prompt without its space, Tab adds the space before the suggestion. The text becomes
    // "make: " and the suggestion, and the lower-case prefix is kept.
    press(Qt::Key_Tab);
    EXPECT_EQ(static_cast<const TextNode&>(*document->nodeById(QStringLiteral("q"))).text().text(),
              QStringLiteral("make: ") + make->getSuggestedPromptForNodeId(QStringLiteral("q")));

    // Enter with Shift submits a prompt as well, rather than breaking the line. The session
    // belongs to "q", where the caret is, and the writer gets the prompt without its "make: "
    // prefix.
    press(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_NE(make->currentMakeSession(), nullptr);
    EXPECT_EQ(make->currentMakeSession()->promptNodeId(), QStringLiteral("q"));
    EXPECT_EQ(writers, QStringList{QStringLiteral("start ") + make->getSuggestedPromptForNodeId(QStringLiteral("q"))});
    EXPECT_EQ(analytics.last(), "Make Submitted {\"location\":\"list\"}");
}

TEST_F(ZynDocumentEditorClipboardTest, TheBottomBarsMakeEntryInsertsSubmitsAndStops) {
    open({paragraph("a", "text")}, std::nullopt);
    // The first of several calls of one method, whose effect depends on the state it finds: no
    // prompt inserts one at the index, an empty prompt is left alone, a filled one is submitted,
    // and a running generation is stopped.
    view->insertMakeNode(0);
    EXPECT_EQ(document->nodeCount(), 2);
    const QString prompt = document->nodeAt(0)->id();
    EXPECT_EQ(describeDocument(*document), QStringLiteral("P %1 'Make: ' | P a 'text'").arg(prompt));
    EXPECT_EQ(analytics.last(), "Make Command Initialized {\"trigger\":\"bottomNavigationBar\",\"location\":\"list\"}");
    view->insertMakeNode(0);  // an empty prompt: nothing
    // Still the one event from the insertion, so the repeated call neither submitted the empty
    // prompt nor inserted another.
    EXPECT_EQ(analytics.size(), 1);
    // The keys are typed without placing a caret first. They reach the new prompt because
    // inserting it also put the caret there, although the document was opened without a selection.
    QTest::keyClicks(view->view(), QStringLiteral("trip"));
    view->insertMakeNode(0);
    EXPECT_EQ(analytics.last(), "Make Submitted {\"location\":\"list\"}");
    ASSERT_NE(make->currentMakeSession(), nullptr);
    // The generation is still running, since the writer of these tests finishes nothing by itself.
    // Stopping it takes the prompt line away too, which leaves the document as it was at the
    // start.
    view->insertMakeNode(0);
    EXPECT_EQ(analytics.last(), "Make Aborted {\"location\":\"list\"}");
    EXPECT_EQ(make->currentMakeSession(), nullptr);
    EXPECT_EQ(describeDocument(*document), "P a 'text'");
}

TEST_F(ZynDocumentEditorClipboardTest, APromptShowsItsPrefixAndSuggestionAndItsGenerationStreamsIntoAnInertPreview) {
    // Both themes run through the same steps, each with its own editor. The theme's name goes into
    // the picture names, so the second run does not overwrite the first.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        open({paragraph("a", "Trip"), paragraph("p", "make: "), paragraph("z", "after")}, caret("p", 6), dark);
        // The line is a plain paragraph in the document. It is the caret at the end of its prefix
        // that gives it the prompt's component, which the cast tells apart from an ordinary text
        // line.
        const auto* prompt = dynamic_cast<const MakePromptComponent*>(componentOf(QStringLiteral("p")));
        ASSERT_TRUE(prompt);
        const auto& shown = static_cast<const MakePromptViewModel&>(prompt->viewModel());
        // The capital is a matter of display: the view model shows "Make: " while the node keeps
        // the "make: " it was opened with, as the later descriptions of the document show.
        EXPECT_EQ(shown.text.text(), QStringLiteral("Make: "));
        EXPECT_EQ(shown.hintText, make->getSuggestedPromptForNodeId(QStringLiteral("p")));
        save(QStringLiteral("make-prompt-hint-%1.png").arg(theme));
        // Elsewhere the line is plain text again; a second space hides the hint.
        editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(caret("a", 1), SelectionChangeType::placeCaret,
                                                                              SelectionReason::userInteraction)});
        QApplication::processEvents();
        EXPECT_FALSE(dynamic_cast<const MakePromptComponent*>(componentOf(QStringLiteral("p"))));

        // The caret returns to the end of the prefix, so the typed words follow "make: " and Enter
        // finds the caret in a prompt.
        editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(caret("p", 6), SelectionChangeType::placeCaret,
                                                                              SelectionReason::userInteraction)});
        QTest::keyClicks(view->view(), QStringLiteral("plan trip"));
        press(Qt::Key_Return);
        ASSERT_TRUE(session);
        const auto* preview = dynamic_cast<const MakePreviewComponent*>(componentOf(QStringLiteral("p")));
        ASSERT_TRUE(preview);
        // Before the writer has begun a node, the preview holds a single line with the waiting
        // text. The first streamed node takes its place, so two nodes later give two lines and not
        // three.
        ASSERT_EQ(preview->lines().size(), 1u);
        const auto* placeholder = dynamic_cast<const TextNodeComponent*>(preview->lines()[0].get());
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(placeholder->textViewModel().text.text(), QStringLiteral("Making..."));
        // The test streams in the writer's stead: each beginNode opens a line with a type and an
        // id, and appendText adds to the line opened last. The ids "h" and "t" are the ones the
        // nodes have in the document at the end.
        session->beginNode(MakeNodeType::heading1, QStringLiteral("h"));
        session->appendText(QStringLiteral("Plan trip"));
        session->beginNode(MakeNodeType::task, QStringLiteral("t"));
        session->appendText(QStringLiteral("Book flights"));
        QApplication::processEvents();
        // Fetched again, as the streamed content may have led to a new component for the line.
        preview = dynamic_cast<const MakePreviewComponent*>(componentOf(QStringLiteral("p")));
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->lines().size(), 2u);
        EXPECT_GT(preview->size().height(), 40);
        save(QStringLiteral("make-preview-streaming-%1.png").arg(theme));
        // A click on the preview places nothing inside it.
        const QPoint inside = view->view()->mapFromGlobal(globalPointIn(QStringLiteral("p"), 0.3));
        QTest::mouseClick(view->view(), Qt::LeftButton, {}, inside);
        QApplication::processEvents();
        const auto& selection = composer->selection();
        // Allowed are no selection, one in another line, or one at offset 0 of the prompt. An
        // offset further in would mean that the click had found a place inside the generated text.
        EXPECT_TRUE(!selection || selection->extent.nodeId != QStringLiteral("p") || selection->extent.textOffset() == 0);
        // The streamed lines exist in the preview alone until the session finishes, so the
        // document still holds the prompt as typed.
        EXPECT_EQ(describeDocument(*document), "P a 'Trip' | P p 'make: plan trip' | P z 'after'");

        // Finishing swaps the prompt line "p" for the generated nodes in one step and arms the
        // undo.
        session->finish();
        QApplication::processEvents();
        EXPECT_EQ(describeDocument(*document), "P a 'Trip' | P h(header1) 'Plan trip' | X t 'Book flights' | P z 'after'");
        EXPECT_TRUE(make->undoArmed());
        // Run by hand to make room for the second theme. View and make context go first, then the
        // pointer into the ended session is cleared, and the editor is dropped last, as the view
        // worked on it.
        TearDown();
        session = nullptr;
        editor.reset();
    }
}

TEST_F(ZynDocumentEditorClipboardTest, APromptThatLeavesTheDocumentOrAnEditorThatGoesEndsItsGenerationUnapplied) {
    for (const bool closeEditor : {false, true}) {
        SCOPED_TRACE(closeEditor ? "editor closed" : "prompt deleted");
        // The list belongs to the fixture and would carry the first run's entries into the second,
        // where the exact comparison would fail.
        writers.clear();
        open({paragraph("a", "Trip"), paragraph("p", "Make: plan"), paragraph("z", "after")}, caret("p", 10));
        press(Qt::Key_Return);
        ASSERT_TRUE(session);
        // Some text is generated before the end comes, so there is something that could wrongly be
        // applied to the document.
        session->beginNode(MakeNodeType::paragraph, QStringLiteral("w"));
        session->appendText(QStringLiteral("written"));
        if (closeEditor) {
            // Just the view is deleted, not the make context. The context is thus still there to
            // be asked, and shows that the closing view itself ended the session and disposed of
            // the writer.
            delete view;
            view = nullptr;
            EXPECT_FALSE(make->currentMakeSession());
            EXPECT_EQ(writers, (QStringList{"start plan", "dispose plan"}));
            TearDown();
        } else {
            editor->execute(EditRequests{std::make_shared<DeleteNodeRequest>(QStringLiteral("p"))});
            // The session's end may follow the deletion only after further events, so the test
            // lets events run, for up to five seconds, until no session is current.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!make->currentMakeSession()); }, 5000));
            EXPECT_EQ(writers, (QStringList{"start plan", "dispose plan"}));
            EXPECT_EQ(describeDocument(*document), "P a 'Trip' | P z 'after'");
            // Nothing was applied, so there is nothing an undo could take back.
            EXPECT_FALSE(make->undoArmed());
            TearDown();
        }
        session = nullptr;
        editor.reset();
    }
}

TEST_F(ZynDocumentEditorClipboardTest, OnAPhoneTheFloatingToolbarOffersTheClipboardCommandsTheSelectionAllows) {
    // Run without a phone platform in force, where the view returns null. The editor is taken down
    // inside the lambda, so the phone cases below begin without a view.
    EXPECT_FALSE(([&] {
        open({paragraph("a", "one")}, caret("a", 1));
        EditorPhoneToolbar* none = view->phoneToolbar(&window);
        TearDown();
        return none;
    })()) << "no toolbar on the desktop";
    // A platform and a kind of selection, with the buttons they lead to. Cut and Copy need an
    // expanded selection, Paste is offered in each case, and Select all appears on Android and not
    // on iOS.
    struct Case {
        const char* name;
        zyn::HostPlatform platform;
        bool expanded;
        QStringList buttons;
    };
    const Case cases[] = {
        {"android caret", {.isAndroid = true, .operatingSystem = "android"}, false, {"Paste", "Select all"}},
        {"android selection", {.isAndroid = true, .operatingSystem = "android"}, true, {"Cut", "Copy", "Paste", "Select all"}},
        {"ios caret", {.isIOS = true, .operatingSystem = "ios"}, false, {"Paste"}},
        {"ios selection", {.isIOS = true, .operatingSystem = "ios"}, true, {"Cut", "Copy", "Paste"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the editor is opened and kept to the end of the round, so the view, the
        // toolbar and each press see the same platform.
        const zyn::HostPlatformScope phone(c.platform);
        // The expanded selection starts at offset 4 of "one two" and ends at offset 2 of "three",
        // so it reads "two", a line break and "th". The caret case stands right after "one".
        open({paragraph("a", "one two"), paragraph("b", "three")}, c.expanded ? selection("a", 4, "b", 2) : caret("a", 3));
        EditorPhoneToolbar* toolbar = view->phoneToolbar(&window);
        ASSERT_TRUE(toolbar);
        toolbar->show();
        EXPECT_EQ(toolbar->buttons(), c.buttons);
        if (c.expanded) {
            // Copy puts the selection on the clipboard in the app's format and hides the toolbar.
            ASSERT_TRUE(toolbar->press(QStringLiteral("Copy")));
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two\nth"));
            EXPECT_FALSE(toolbar->isVisible());
            // Copy hid the toolbar and kept the selection, so it is shown again for Cut to act on
            // the same text.
            toolbar->show();
            ASSERT_TRUE(toolbar->press(QStringLiteral("Cut")));
            // Cutting "two" and "th" leaves "one " and "ree", joined in the first line as "one
            // ree". The wait lets a cut that completes after the press come through.
            ASSERT_TRUE(QTest::qWaitFor([&] { return describeDocument(*document) == QStringLiteral("P a 'one ree'"); }, 5000)) << (describeDocument(*document)).toStdString();
            // The caret the cut leaves asks for Paste (and Select all) only.
            EXPECT_EQ(toolbar->buttons().first(), QStringLiteral("Paste"));
        } else if (toolbar->isAndroid()) {
            // Select all selects the document and leaves the toolbar, which now offers Cut and Copy.
            ASSERT_TRUE(toolbar->press(QStringLiteral("Select all")));
            // A selection must be there before it is asked whether it is collapsed. The buttons
            // then change in place, without the toolbar being opened again.
            ASSERT_TRUE(composer->selection());
            EXPECT_FALSE(composer->selection()->isCollapsed());
            EXPECT_TRUE(toolbar->isVisible());
            EXPECT_EQ(toolbar->buttons(), (QStringList{"Cut", "Copy", "Paste", "Select all"}));
        } else {
            // Paste pastes the clipboard's text at the caret and hides the toolbar.
            QApplication::clipboard()->setText(QStringLiteral("X"));
            ASSERT_TRUE(toolbar->press(QStringLiteral("Paste")));
            // The caret stood at offset 3, so "X" lands between "one" and the space. The document
            // is waited for, as the paste may complete after the press returns.
            ASSERT_TRUE(QTest::qWaitFor([&] { return describeDocument(*document) == QStringLiteral("P a 'oneX two' | P b 'three'"); }, 5000)) << (describeDocument(*document)).toStdString();
            EXPECT_FALSE(toolbar->isVisible());
        }
        // The toolbar was made as a child of the window, so deleting the view does not remove it.
        // It goes first, while the view and editor its buttons act on are still there.
        delete toolbar;
        TearDown();
        editor.reset();
    }
}

}  // namespace zyn_document_editor_clipboard_test
}  // namespace quillane
