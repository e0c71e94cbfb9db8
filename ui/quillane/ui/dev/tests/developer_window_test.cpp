// The developer windows move from a drag that starts anywhere off an enabled control: the
// control table, and a drag's slop and origin.
#include "ui/quillane/ui/dev/developer_window.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ui/panecraft/tests/played_shell.h"
#include "ui/panecraft/window_records.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Builds one widget of each kind the drag rule tells apart and counts the drags that
// WindowDragHandler reports, while onEnabledControl is asked about the same widgets directly.
// Further down, whole developer windows run against a played shell that records each call, so
// title, style, geometry, Escape and dragging are checked by what was asked of the shell. Those
// tests open a window, pump the event loop until its calls have gone out, then act and count. The
// drags here need no pumping, because their events are delivered synchronously.
struct DeveloperWindowDragTest : ::testing::Test {
    // Parent of every widget below and declared ahead of them, since their initializers take its
    // address. It deletes them with itself, so the raw pointers need no cleanup.
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Feature flags"), &root);
    zyn::ZynButton* enabled = nullptr;
    zyn::ZynButton* disabled = nullptr;
    QLineEdit* field = new QLineEdit(&root);
    QWidget* pointing = new QWidget(&root);
    int drags = 0;

    void SetUp() override {
        zyn::QuillaneTheme::provide(&root, zyn::QuillaneThemeData());
        root.resize(400, 400);
        label->setGeometry(10, 10, 200, 30);
        zyn::ZynButton::Props on;
        on.label = QStringLiteral("Request");
        // An empty handler is enough to enable the button: the disabled one below differs only in
        // having no onPressed.
        on.onPressed = [] {};
        enabled = new zyn::ZynButton(on, &root);
        enabled->setGeometry(10, 60, 120, 32);
        zyn::ZynButton::Props off;
        off.label = QStringLiteral("Request");
        disabled = new zyn::ZynButton(off, &root);
        disabled->setGeometry(10, 110, 120, 32);
        field->setGeometry(10, 160, 200, 30);
        pointing->setGeometry(10, 210, 16, 16);
        // The cursor is all that marks this plain QWidget as a control.
        pointing->setCursor(Qt::PointingHandCursor);
        new WindowDragHandler(&root, [this] { ++drags; });
        root.show();
        QApplication::processEvents();
    }

    // Presses at the widget's centre, makes one move of the given distance to the right and
    // releases there. The move is built by hand so that it carries the left button as held, while
    // naming no button as its cause, as a real move event does.
    void drag(QWidget* from, int distance) {
        const QPoint start = from->rect().center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(distance, 0)), QPointF(from->mapToGlobal(start + QPoint(distance, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, {}, start + QPoint(distance, 0));
    }
};

TEST_F(DeveloperWindowDragTest, ControlsAreTheEnabledButtonsFieldsAndPointingHands) {
    const struct {
        const char* what;
        QWidget* widget;
        bool control;
    } cases[] = {{"the window's background", &root, false}, {"a label", label, false},       {"an enabled button", enabled, true},
                 {"a disabled button", disabled, false},     {"a text field", field, true}, {"a pointing hand", pointing, true}};
    for (const auto& c : cases) EXPECT_EQ(onEnabledControl(c.widget, &root), c.control) << c.what;
    // The same field that counted as a control in the table stops being one once disabled, so the
    // state is read at the time of the call.
    field->setEnabled(false);
    EXPECT_FALSE(onEnabledControl(field, &root));
}

TEST_F(DeveloperWindowDragTest, ADragBeyondTheSlopOffEveryControlMovesTheWindowOnce) {
    // 5 pixels stay below the slop of 8, so nothing is reported; the 20 of the next drag pass it
    // and count once. The counter is never reset, so each expectation below includes the drags
    // before it.
    drag(label, 5);
    EXPECT_EQ(drags, 0) << "within the slop of 8";
    drag(label, 20);
    EXPECT_EQ(drags, 1);
    drag(&root, 20);
    EXPECT_EQ(drags, 2);
    // 40 pixels are well past the slop, so only the place where the press landed can hold these
    // two drags back.
    drag(enabled, 40);
    drag(field, 40);
    EXPECT_EQ(drags, 2) << "a drag from a control is the control's";
    drag(disabled, 40);
    EXPECT_EQ(drags, 3);
}

using panecraft::client::entry;
using panecraft::client::Geometry;
using panecraft::client::ShellSide;
using panecraft::client::WindowSizingMode;
using panecraft::client::WindowWidget;

// Work done in one round may post more for the next, so a single pass would not be enough for a
// window to start. The number of rounds is fixed, so the call ends even if events keep coming.
void pump(int rounds = 50) {
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A developer window on the played shell: what it asks the shell for as it starts, and what
// Escape and a drag off its controls ask.
struct DeveloperWindowStateTest : ::testing::Test {
    // A window's engine is prepared once: each window gets a shell and engine of its own.
    std::unique_ptr<ShellSide> played;
    // Declared after the shell so that it is destroyed first: the view is built on the engine that
    // the shell owns.
    std::unique_ptr<WindowWidget> view;
    // Set when the content is built and owned by that content, so it is valid only while the view
    // of the latest open() lives.
    zyn::ZynButton* button = nullptr;

    // The flag window keeps the default sizing and Escape behaviour; the showcase sets its own
    // sizes and asks to be hidden on Escape. The content is the same for both.
    DeveloperWindowOptions options(bool showcase) {
        DeveloperWindowOptions o;
        o.title = showcase ? QStringLiteral("Showcase") : QStringLiteral("Feature Flags");
        if (showcase) {
            o.sizing = WindowSizingMode::manual;
            o.contentSize = QSizeF(1000, 600);
            o.minContentSize = QSizeF(480, 380);
            o.escapeHides = true;
        }
        o.whenReady = [this](std::function<void(DeveloperWindowParts)> give) {
            DeveloperWindowParts parts;
            parts.content = [this](QWidget* parent) {
                auto* content = new QWidget(parent);
                content->setMinimumSize(300, 200);
                zyn::QuillaneTheme::provide(content, zyn::QuillaneThemeData());
                zyn::ZynButton::Props props;
                props.label = QStringLiteral("Request");
                props.onPressed = [] {};
                button = new zyn::ZynButton(props, content);
                button->setGeometry(100, 100, 120, 32);
                return content;
            };
            // Hands the parts over at once, within whenReady, so the window never waits for its
            // content here.
            give(std::move(parts));
        };
        return o;
    }
    ShellSide& shell() { return *played; }
    // The old view goes before its shell is replaced, as it still uses that shell's engine. The
    // answer to setGeometry has to be in place before the new view is made, because the window
    // asks for its geometry while starting. Each call brings a fresh shell, so recorded calls
    // count from zero.
    void open(bool showcase) {
        view.reset();
        played = std::make_unique<ShellSide>();
        // The shell takes every part of a geometry.
        played->answers["Window.setGeometry"] = [](const panecraft::Value&) {
            const panecraft::ValueMap flags{{"frameOrigin", true},   {"frameSize", true},      {"contentOrigin", true},  {"contentSize", true},
                                            {"minFrameSize", true},  {"maxFrameSize", true},   {"minContentSize", true}, {"maxContentSize", true}};
            return panecraft::Value(panecraft::ValueMap{{"result", panecraft::Value(flags)}});
        };
        view = std::make_unique<WindowWidget>(played->engine(), [this, showcase](const panecraft::Value&) {
            return std::make_unique<DeveloperWindowState>(options(showcase));
        });
        view->resize(600, 400);
        view->show();
        pump();
    }
    // The 30 pixels are past the slop of 8, so whether the shell is asked depends only on where
    // the drag starts.
    void drag(QWidget* from, QPoint start) {
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        const QPoint end = start + QPoint(30, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(from->mapToGlobal(end)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, {}, end);
        pump();
    }
    void escape() {
        view->activateWindow();
        // The key goes to the top-level window, not to the button or the content, so no control
        // needs the focus.
        QTest::keyClick(view->window(), Qt::Key_Escape);
        pump();
    }
};

TEST_F(DeveloperWindowStateTest, TheWindowHasNoTitleBarItsButtonsAtSixteenEighteenAndItsTitle) {
    for (bool showcase : {false, true}) {
        SCOPED_TRACE(showcase ? "showcase" : "feature flags");
        open(showcase);
        const auto titles = shell().callsOf("Window.setTitle");
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(*entry(titles[0], "arguments").as_string(), showcase ? "Showcase" : "Feature Flags");
        const auto styles = shell().callsOf("Window.setStyle");
        ASSERT_EQ(styles.size(), 1u);
        const panecraft::Value style = entry(styles[0], "arguments");
        EXPECT_EQ(*entry(style, "frame").as_string(), "noTitle");
        EXPECT_EQ(entry(style, "trafficLightOffset"), panecraft::client::offsetValue(QPointF(16, 18)));
        EXPECT_EQ(entry(style, "alwaysOnTop"), panecraft::Value(false));
        bool sized = false;
        for (const panecraft::Value& call : shell().callsOf("Window.setGeometry")) {
            const Geometry g = Geometry::fromValue(entry(entry(call, "arguments"), "geometry"));
            // A window may set its geometry in several calls, so the loop looks for the one that
            // carries a minimum content size and checks both sizes there.
            if (showcase && g.minContentSize) {
                sized = true;
                EXPECT_EQ(*g.contentSize, QSizeF(1000, 600));
                EXPECT_EQ(*g.minContentSize, QSizeF(480, 380));
            }
        }
        EXPECT_EQ(sized, showcase);
    }
}

TEST_F(DeveloperWindowStateTest, EscapeClosesTheFlagWindowAndHidesTheShowcase) {
    open(false);
    escape();
    EXPECT_EQ(shell().callsOf("Window.close").size(), 1u);
    EXPECT_TRUE(shell().callsOf("Window.hide").empty());
    // This second window has a shell of its own, so the close recorded above does not show up in
    // the counts below.
    open(true);
    escape();
    EXPECT_EQ(shell().callsOf("Window.hide").size(), 1u);
    EXPECT_TRUE(shell().callsOf("Window.close").empty());
}

TEST_F(DeveloperWindowStateTest, ADragOffTheControlsHandsThePointerToTheShell) {
    open(true);
    // Shows that the content was really built before the pointer is used.
    ASSERT_NE(button, nullptr);
    drag(button, button->rect().center());
    EXPECT_TRUE(shell().callsOf("Window.performWindowDrag").empty()) << "the button's";
    QWidget* background = button->parentWidget();
    // Left of and below the button, which covers x 100 to 219 and y 100 to 131, so the press lands
    // on the bare content.
    drag(background, QPoint(20, 300));
    EXPECT_EQ(shell().callsOf("Window.performWindowDrag").size(), 1u);
}

}  // namespace
}  // namespace quillane
