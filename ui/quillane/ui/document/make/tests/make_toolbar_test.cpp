// The writer's buttons over a real editor and context: the make button's prompt, its ignored
// second press, the submission and the stop with their analytics and the mark's and label's
// states, the Undo offered after a generation and gone at the next edit, the hover input, and
// the make icon's files per theme.
#include "ui/quillane/ui/document/make/view/make_toolbar.h"

#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/document/make/tests/logging_writer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace make_toolbar_tests {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

using SilentWriter = make_testing::LoggingWriter;

// The toolbar on a shown window, over a real editor and context. Its writer delivers nothing, so
// tests write through the session pointer, and analytics events are kept as short text lines.
struct ToolbarFixture {
    EditorFixture f;
    QStringList log;
    QStringList events;  // "name location [trigger]"
    int undos = 0;
    // Set by the factory and not owned here, so it may be used only while that generation runs.
    MakeSession* session = nullptr;
    std::shared_ptr<MakeContext> context;
    QWidget window;
    MakeToolbar* toolbar = nullptr;

    ToolbarFixture(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection, bool dark = false) : f(std::move(nodes), selection) {
        MakeContext::Options o;
        o.uuid = QStringLiteral("list-1");
        o.undo = [this] { ++undos; };
        o.makeWriterFactory = [this](MakeSession& running, const QString& prompt, MakeLocation, const QString&) {
            session = &running;
            log << QStringLiteral("prompt ") + prompt;
            return std::make_unique<SilentWriter>(log);
        };
        context = std::make_shared<MakeContext>(std::move(o));
        MakeContext::EditorContent content;
        content.editor = f.editor.get();
        context->setEditorContent(content);
        zyn::QuillaneThemeData::Args theme;
        if (dark) theme.brightness = zyn::Brightness::dark;
        // The theme is on the window before the toolbar is built as its child.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData(theme));
        toolbar = new MakeToolbar(context, [this](AnalyticsEvent event) {
            QString line = event.name + QLatin1Char(' ') + QString::fromStdString(event.properties->value("location", std::string()));
            // Added only when the event has a trigger: inserting a prompt gives "Make Command
            // Initialized list button", submitting it just "Make Submitted list".
            if (event.properties->contains("trigger")) line += QLatin1Char(' ') + QString::fromStdString((*event.properties)["trigger"].get<std::string>());
            events << line;
        }, &window);
        toolbar->move(20, 20);
        window.resize(240, 80);
        // isVisible() is true only when the parents are shown as well, so the Undo checks need a
        // visible window.
        window.show();
        QApplication::processEvents();
    }
    ~ToolbarFixture() {
        // Deleting the toolbar takes it out of the window's children, so the window does not
        // delete it again. It goes before the context it works on, and both go while the editor
        // and the log still exist.
        delete toolbar;
        context.reset();
    }
    std::optional<QString> tooltip() const { return toolbar->makeButton()->button()->props().tooltip; }
};

// Delivers what has been posted, such as the deferred freeing of an ended session.
void turnTheLoop() { QCoreApplication::sendPostedEvents(nullptr, 0); }

// Walks one button through its whole cycle. Each stage builds on the document and the event list
// left by the one before, so the order of the steps matters.
TEST(MakeToolbarTest, TheMakeButtonInsertsAPromptSubmitsItStopsItAndOffersUndoUntilTheNextEdit) {
    ToolbarFixture x({paragraph("a", "Trip"), paragraph("b", "")}, caret("b", 0));
    MakeButton* button = x.toolbar->makeButton();
    EXPECT_FALSE(button->isMaking());
    EXPECT_EQ(x.tooltip(), QStringLiteral("Make with AI"));
    EXPECT_EQ(button->unfolded(), 0);
    EXPECT_FALSE(x.toolbar->undoButton()->isVisible());
    const int idleWidth = button->sizeHint().width();
    EXPECT_EQ(button->sizeHint().height(), 32);

    // Idle with the caret in an empty line: the prompt; again before typing: nothing.
    button->press();
    EXPECT_EQ(describeDocument(*x.f.document).replace(x.f.document->nodeAt(1)->id(), QStringLiteral("NEW")), "P a 'Trip' | P NEW 'Make: '");
    EXPECT_EQ(x.events, (QStringList{"Make Command Initialized list button"}));
    // The line holds only the prefix, so the press is ignored, and it must not report a second
    // event either.
    button->press();
    EXPECT_EQ(x.events.size(), 1);
    EXPECT_FALSE(x.context->currentMakeSession());

    // A prompt typed: the press submits it; the button reads "Stop" and the mark works.
    x.f.editor->execute(EditRequests{std::make_shared<InsertTextRequest>(textPosition(x.f.document->nodeAt(1)->id(), 6), QStringLiteral("plan"))});
    button->press();
    ASSERT_TRUE(x.session);
    EXPECT_EQ(x.log, (QStringList{"prompt plan", "start"}));
    EXPECT_EQ(x.events.last(), "Make Submitted list");
    EXPECT_TRUE(button->isMaking());
    // The tooltip is absent while the button is making and comes back after the stop.
    EXPECT_FALSE(x.tooltip());
    EXPECT_TRUE(button->mark()->working());
    // The label unfolds by animation, so the test waits for the end value, for at most five
    // seconds, instead of sleeping for a fixed time. The later waits work the same way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(double(button->unfolded()) - 1.0) < 1e-9; }, 5000)) << button->unfolded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(double(button->mark()->workingAmount()) - 1.0) < 1e-9; }, 5000)) << button->mark()->workingAmount();
    EXPECT_GT(button->sizeHint().width(), idleWidth + 30);
    // Any later value that differs will do: it shows that the mark really moves and does not just
    // report that it is working.
    const double turned = button->mark()->turn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(button->mark()->turn() != turned); }, 5000));

    // The stop applies what was written and offers Undo left of the button.
    x.session->beginNode(MakeNodeType::paragraph, QStringLiteral("w"));
    // The silent writer sends nothing, so the test writes in its place. This must come before the
    // stop, while the session is still running.
    x.session->appendText(QStringLiteral("written"));
    button->press();
    // Lets the ended session be freed; its pointer is not used after this.
    turnTheLoop();
    EXPECT_EQ(x.events.last(), "Make Aborted list");
    EXPECT_EQ(describeDocument(*x.f.document), "P a 'Trip' | P w 'written'");
    EXPECT_FALSE(button->isMaking());
    EXPECT_EQ(x.tooltip(), QStringLiteral("Make with AI"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(double(button->unfolded()) - 0.0) < 1e-9; }, 5000)) << button->unfolded();
    EXPECT_TRUE(x.toolbar->undoButton()->isVisible());
    // Both buttons share the toolbar as parent, so their positions compare directly.
    EXPECT_LT(x.toolbar->undoButton()->geometry().right(), button->geometry().left());
    EXPECT_EQ(x.toolbar->undoButton()->button()->props().tooltip, QStringLiteral("Undo"));

    x.toolbar->undoButton()->press();
    // The callback only counts, so the document stays as generated and the offer is still there
    // for the next step to remove.
    EXPECT_EQ(x.undos, 1);
    EXPECT_EQ(x.events.last(), "Make Undone list");

    // The next edit takes the offer away.
    x.f.editor->execute(EditRequests{std::make_shared<InsertTextRequest>(textPosition("a", 4), QStringLiteral("!"))});
    // Pending events are delivered first, so that the button's visibility is read from a settled
    // toolbar.
    QApplication::processEvents();
    EXPECT_FALSE(x.context->undoArmed());
    EXPECT_FALSE(x.toolbar->undoButton()->isVisible());
}

TEST(MakeToolbarTest, TheMarkFollowsThemeAndHoverAndTheIconItsThemesFiles) {
    // Each theme gets a fixture of its own, as the brightness is fixed when the window is set up.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ToolbarFixture x({paragraph("a", "")}, caret("a", 0), dark);
        MakeButtonMark* mark = x.toolbar->makeButton()->mark();
        EXPECT_EQ(mark->dark(), dark);
        EXPECT_EQ(mark->size(), QSize(20, 20));
        zyn::ZynButton* button = x.toolbar->makeButton()->button();
        // The enter event is built by hand, so the test does not depend on a real pointer. It goes
        // to the inner button, and the mark has to follow from there.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        // The flag flips at once, while hoverAmount moves to 1 over time and is waited for;
        // leaving runs the same way back to 0.
        EXPECT_TRUE(mark->hovered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(double(mark->hoverAmount()) - 1.0) < 1e-9; }, 5000)) << mark->hoverAmount();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        EXPECT_FALSE(mark->hovered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(double(mark->hoverAmount()) - 0.0) < 1e-9; }, 5000)) << mark->hoverAmount();
        // Hovering alone must not set the mark working.
        EXPECT_EQ(mark->workingAmount(), 0);

        const QString set = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Each size has a file of its own per theme: dark at 16 gives
        // assets/icons/make_dark_16.svg.
        for (const int size : {16, 20, 24})
            EXPECT_EQ(coloredMakeIconProps(dark, size).icon.fileFor(size), QStringLiteral("assets/icons/make_%1_%2.svg").arg(set).arg(size));
        EXPECT_TRUE(coloredMakeIconProps(dark, 16).keepOriginalColors);
    }
}

}  // namespace
}  // namespace make_toolbar_tests
}  // namespace quillane
