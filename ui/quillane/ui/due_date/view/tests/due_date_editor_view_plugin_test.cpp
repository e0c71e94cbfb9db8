/*
 * Drives the due-date plugin through a shown editor view with synthetic keys and checks the offer,
 * the title's text, the caret and the due dates handed to the callback. Each test builds its own
 * rig, types words that hold a date or a repetition, then presses a key, moves the focus or reads
 * the row. By default typing alone brings up the offer; a held rig queues recognition until
 * `frame()`, so that a test can press a key in between. Expected dates rest on the rig's fixed
 * clock: "tomorrow" is 11 May 2024.
 */
#include "ui/quillane/ui/due_date/view/due_date_editor_view_plugin.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;

// A task item in a real editor view with the due-date plugin, on Friday 10 May 2024.
struct ViewRig {
    // The first member, so the clock is set before the plugin and its finder are made and stays
    // set until they are gone.
    testing::BerlinClock now{2024, 5, 10};
    std::shared_ptr<MutableDocument> document = std::make_shared<MutableDocument>(
        std::vector<NodePtr>{std::make_shared<TaskNode>(QStringLiteral("t"), AttributedText())});
    // Starts with the caret at offset 0 of the empty task, so the offsets the tests expect are
    // simply counts of typed characters.
    std::shared_ptr<DocumentComposer> composer =
        std::make_shared<DocumentComposer>(DocumentSelection::collapsed(textPosition(QStringLiteral("t"), 0)));
    Editor editor{EditContext(document, composer), defaultRequestHandlers()};
    std::vector<std::pair<QString, DueDate>> chosen;
    // The callback captures `this` to fill `chosen`, so a rig must stay where it was built: a
    // copy's plugin would still report to the first rig.
    std::shared_ptr<DueDateEditorViewPlugin> plugin = std::make_shared<DueDateEditorViewPlugin>(
        std::make_shared<DueDateEditorPlugin>(DueDateMatchFinder(HourCycle::twentyFour, testing::sharedRecognizers())),
        HourCycle::twentyFour, [this](const QString& id, const DueDate& due) { chosen.emplace_back(id, due); });
    // Declared after the editor, the composer and the plugin, and so destroyed before them: the
    // view is a child of this window and goes while the objects it works with still exist.
    QWidget window;
    DocumentEditorView* view = nullptr;

    // Held: each key's recognition waits for its "frame" (`frame()`; the window's post-frame
    // callback in the app).
    std::vector<std::function<void()>> waiting;

    explicit ViewRig(bool held = false) {
        // Has to be set before the first key is typed, or that key's recognition would not be
        // queued.
        if (held)
            plugin->plugin().holdRecognitionUntil([this](std::function<void()> recognise) { waiting.push_back(std::move(recognise)); });
        window.resize(600, 300);
        // The theme is in place on the parent before the view is created under it.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        DocumentEditorView::Props props;
        props.editor = &editor;
        props.plugins = {plugin};
        view = new DocumentEditorView(std::move(props), &window);
        view->setGeometry(0, 0, 600, 300);
        window.show();
        // Keys go to the view directly, but focus still matters: the popup hides while the
        // keyboard is elsewhere.
        view->setFocus();
    }
    // Sends one key event per character, then delivers the events these posted, so that the checks
    // that follow see the settled state.
    void type(const char* text) {
        QTest::keyClicks(view, QString::fromUtf8(text));
        QCoreApplication::sendPostedEvents();
    }
    void press(Qt::Key key) {
        QTest::keyClick(view, key);
        QCoreApplication::sendPostedEvents();
    }
    // Empties `waiting` before running anything: a callback that queues another one adds it to the
    // fresh list for the next frame and does not disturb the loop.
    void frame() {
        for (auto& recognise : std::exchange(waiting, {})) recognise();
        QCoreApplication::sendPostedEvents();
    }
    // Reads the text back from the document, not from the view. Node "t" must still exist and be a
    // text node, since the cast gives null otherwise.
    QString title() const { return std::dynamic_pointer_cast<const TextNode>(document->nodeById("t"))->text().text(); }
};

TEST(DueDateEditorViewPluginTest, TheSuggestionShowsOverTheWordsAndEnterAcceptsIt) {
    ViewRig rig;
    rig.type("Buy milk tomorrow");
    ASSERT_NE(rig.plugin->popover(), nullptr);
    EXPECT_TRUE(rig.plugin->popupShown());
    ASSERT_EQ(rig.plugin->items().items().size(), 1u);
    EXPECT_EQ(rig.plugin->items().items()[0].title, QStringLiteral("Tomorrow"));
    rig.press(Qt::Key_Return);
    // Only the eight letters of "tomorrow" leave the title; the space before them stays.
    EXPECT_EQ(rig.title(), QStringLiteral("Buy milk "));
    ASSERT_EQ(rig.chosen.size(), 1u);
    EXPECT_EQ(rig.chosen[0].first, QStringLiteral("t"));
    EXPECT_EQ(rig.chosen[0].second, (DueDate{TaskDue::date(zyn::LocalDate(2024, 5, 11)), std::nullopt}));
    EXPECT_EQ(rig.plugin->popover(), nullptr);
    EXPECT_FALSE(rig.plugin->popupShown());
}

TEST(DueDateEditorViewPluginTest, EscapeAndBackspaceDeclineAndAnArrowMovesTheCaret) {
    // A new rig for each key, so that one key's decline cannot account for the other's result.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        ViewRig rig;
        rig.type("Call tomorrow");
        ASSERT_TRUE(rig.plugin->popupShown());
        rig.press(key);
        EXPECT_EQ(rig.title(), QStringLiteral("Call tomorrow")) << "nothing deleted";
        EXPECT_FALSE(rig.plugin->popupShown());
        EXPECT_TRUE(rig.chosen.empty());
        // Typing goes on at the end of the title, which shows that the declining key left the
        // caret in place.
        rig.type(" now and then");
        EXPECT_EQ(rig.title(), QStringLiteral("Call tomorrow now and then"));
    }
    ViewRig rig;
    rig.type("Call tomorrow");
    rig.press(Qt::Key_Left);
    // "Call tomorrow" has 13 characters, so one step left from its end is offset 12. The arrow is
    // not swallowed by the offer as Enter or Escape would be.
    EXPECT_EQ(rig.composer->selection(), DocumentSelection::collapsed(textPosition("t", 12)));
    EXPECT_FALSE(rig.plugin->popupShown());
    EXPECT_EQ(rig.plugin->popover(), nullptr);
}

// The keyboard leaving the editor (for the list beside a task's notes) hides the offer, which
// waits; back in the editor, it shows again and Enter takes it.
TEST(DueDateEditorViewPluginTest, TheOfferHidesWhileTheKeyboardIsElsewhere) {
    ViewRig rig;
    auto* elsewhere = new QLineEdit(&rig.window);
    elsewhere->setGeometry(0, 0, 100, 20);
    elsewhere->show();
    // A widget has the keyboard focus only in the active window; without this the `hasFocus()`
    // check further down could not hold.
    QApplication::setActiveWindow(&rig.window);
    rig.view->setFocus();
    rig.type("Call tomorrow");
    ASSERT_TRUE(rig.plugin->popupShown());
    elsewhere->setFocus();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(elsewhere->hasFocus());
    EXPECT_FALSE(rig.plugin->popupShown());
    // `popupShown()` tells what is on screen and `popover()` whether there is an offer: here the
    // first is false while the second still exists.
    EXPECT_NE(rig.plugin->popover(), nullptr) << "the offer waits";
    rig.view->setFocus();
    QCoreApplication::sendPostedEvents();
    // Focus alone brings the popup back; nothing was typed in between.
    EXPECT_TRUE(rig.plugin->popupShown());
    rig.press(Qt::Key_Return);
    EXPECT_EQ(rig.title(), QStringLiteral("Call "));
    EXPECT_EQ(rig.chosen.size(), 1u);
}

// Keys whose recognition waits for their frame: the offer shows after it; Enter, Escape,
// Backspace and an arrow pressed before it meet the offer as if it had been made at the key; keys
// typed before it wait on.
TEST(DueDateEditorViewPluginTest, KeysRightAfterTheTypingMeetTheOfferItsFrameWouldShow) {
    {
        // Recognition is held in all the rigs of this test. This first one is the plain case, with
        // no key between the typing and the frame.
        ViewRig rig(true);
        rig.type("Buy milk tomorrow");
        EXPECT_EQ(rig.plugin->popover(), nullptr) << "no offer on the keys' way to their frame";
        rig.frame();
        ASSERT_NE(rig.plugin->popover(), nullptr);
        EXPECT_TRUE(rig.plugin->popupShown());
        EXPECT_EQ(rig.plugin->items().items()[0].title, QStringLiteral("Tomorrow"));
    }
    {
        ViewRig rig(true);
        rig.type("Buy milk tomorrow");
        // No `frame()` runs in this block: the key itself has to bring the pending recognition to
        // its result.
        rig.press(Qt::Key_Return);
        EXPECT_EQ(rig.title(), QStringLiteral("Buy milk ")) << "Enter took the date, not a new line";
        ASSERT_EQ(rig.chosen.size(), 1u);
        EXPECT_EQ(rig.chosen[0].second, (DueDate{TaskDue::date(zyn::LocalDate(2024, 5, 11)), std::nullopt}));
        // Still a single node, so Enter did not split the task as well as accept the date.
        EXPECT_EQ(rig.document->nodeCount(), 1);
    }
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        ViewRig rig(true);
        rig.type("Call tomorrow");
        rig.press(key);
        EXPECT_EQ(rig.title(), QStringLiteral("Call tomorrow")) << "declined, nothing deleted";
        rig.type(" please");
        // The text recognised now still contains "tomorrow", so the decline made before the frame
        // has to hold afterwards too.
        rig.frame();
        EXPECT_EQ(rig.title(), QStringLiteral("Call tomorrow please"));
        EXPECT_EQ(rig.plugin->popover(), nullptr) << "declined words are not offered again";
        EXPECT_TRUE(rig.chosen.empty());
    }
    ViewRig rig(true);
    rig.type("Call tomorrow");
    rig.press(Qt::Key_Left);
    rig.frame();
    EXPECT_EQ(rig.composer->selection(), DocumentSelection::collapsed(textPosition("t", 12)));
    EXPECT_EQ(rig.plugin->popover(), nullptr) << "the caret moved off the words: no offer";
    EXPECT_FALSE(rig.plugin->popupShown());
    // There is no due date in the underlying plugin either, so the popup is not merely hidden.
    EXPECT_EQ(rig.plugin->plugin().composingDueDate(), std::nullopt);
}

TEST(DueDateEditorViewPluginTest, ARepetitionReadsInWords) {
    ViewRig rig;
    rig.type("Gym every friday");
    ASSERT_TRUE(rig.plugin->popupShown());
    // The title is the repetition in words, not the typed phrase: "every friday" reads "Weekly on
    // Friday".
    EXPECT_EQ(rig.plugin->items().items()[0].title, QStringLiteral("Weekly on Friday"));
}

}  // namespace
}  // namespace quillane
