/*
 * Types into a shown QuickCommandContentView and checks the rows it offers, the tasks it hands
 * over and the pixels it paints. Key events go to the inner input widget and pass through token
 * and due-date recognition to the controller, whose state sets the rows. ViewFixture supplies the
 * host's data and records its calls, and each test builds its own, so no text or highlight carries
 * over. The tests that look at pixels run once in the light and once in the dark theme.
 */
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"

#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/quick_command/tests/quick_command_samples.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Holds what these tests compare. The host's createTask also receives the linked app and the
// shortcut flag, and drops both.
struct CreatedTask {
    QString title;
    std::optional<QString> assigneeId;
    QStringList labels;
    std::optional<DueDate> dueDate;
};

// The widget over its real field, controller and due-date recognition; the host records what
// the content asks of it.
struct ViewFixture {
    std::vector<CreatedTask> created;
    int dismissed = 0;
    // Declared last, so it is destroyed first: the host's lambdas inside it write to the members
    // above.
    std::unique_ptr<QuickCommandContentView> view;

    explicit ViewFixture(bool dark = false) {
        QuickCommandContentController::Host host;
        host.hasLabels = [] { return true; };
        host.searchLabels = [](const QString& term, const QStringList& chosen) {
            QStringList out;
            for (const QString& label : {QStringLiteral("errands"), QStringLiteral("family"), QStringLiteral("focus")}) {
                // A case-sensitive prefix match: "" gives all three labels, "fam" gives "family"
                // and "zz" gives none.
                if (label.startsWith(term) && !chosen.contains(label)) out << label;
            }
            return out;
        };
        host.searchUsers = [](const QString& term) {
            std::vector<User> out;
            for (const User& u : {quickCommandPerson("u1", "Ada", "Lovelace"), quickCommandPerson("u2", "Alan", "Turing")}) {
                // Matches the start of the first name in either case, so "a" finds both Ada and
                // Alan.
                if (u.firstName.startsWith(term, Qt::CaseInsensitive)) out.push_back(u);
            }
            return out;
        };
        host.createTask = [this](QString title, std::optional<QString> assignee, QStringList labels, std::optional<DueDate> due,
                                 std::optional<ForegroundApp>, bool) {
            created.push_back({title, assignee, labels, due});
        };
        host.dismiss = [this] { ++dismissed; };
        view = std::make_unique<QuickCommandContentView>(std::move(host), testing::sharedRecognizers());
        // Provided before show(), so the first painting already has the theme.
        zyn::QuillaneTheme::provide(view.get(), zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                              zyn::Brightness::light));
        view->show();
        view->field().field().setFocus();
    }

    // The view's field wraps the widget that takes the keys, hence the two steps. Sending keys to
    // the view itself would bypass that widget.
    QWidget* input() const { return &view->field().field(); }
    void type(const QString& text) const { QTest::keyClicks(input(), text); }
    void key(Qt::Key key) const { QTest::keyClick(input(), key); }

    // Saves the view when the developer asks for pictures (QUILLANE_GRAB_DIR).
    void grab(const QString& name) const {
        const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
        // Without the variable nothing is rendered or written, so the calls can stay in the tests.
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        view->grab().save(dir + "/" + name + ".png");
    }
};

TEST(QuickCommandContentView, ATypedDueDateIsOfferedTakenByEnterAndTheNextEnterCreatesTheTaskWithoutIt) {
    ViewFixture f;
    // Read before typing, so that the check at the end knows the day on both sides of a possible
    // midnight.
    const zyn::LocalDate dayBefore = zyn::LocalDate::today();
    EXPECT_EQ(f.view->rowTitles(), QStringList{"Create task"});
    f.type("call mom tomorrow");
    ASSERT_EQ(f.view->content().selectionType(), TokenSelectionType::dueDate);
    // Stops the test here if there is no row, since front() on an empty list is undefined.
    ASSERT_EQ(f.view->rowTitles().size(), 1);
    EXPECT_EQ(f.view->rowTitles().front().toLower(), "tomorrow");
    f.grab("due-date");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.created.empty()) << "the first Enter takes the due date";
    EXPECT_EQ(f.view->content().selectionType(), TokenSelectionType::none);
    // The first Enter also took the phrase out of the field, so "call mom tomorrow" gives the
    // title "call mom".
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.created.size(), 1u);
    EXPECT_EQ(f.created[0].title, "call mom");
    ASSERT_TRUE(f.created[0].dueDate);
    // Typed across midnight, "tomorrow" is the day after either day.
    const zyn::LocalDate due = f.created[0].dueDate->asLocalDate();
    EXPECT_TRUE(due == dayBefore.addDays(1) || due == zyn::LocalDate::today().addDays(1));
    EXPECT_EQ(f.view->textController().text().text(), "") << "the content closes and empties the field";
}

TEST(QuickCommandContentView, PeopleAndLabelsAreOfferedMovedThroughAndChosenFromTheKeyboard) {
    ViewFixture f;
    f.type("buy milk @a");
    EXPECT_EQ(f.view->rowTitles(), (QStringList{"Ada Lovelace", "Alan Turing"}));
    f.grab("people");
    // Measured while two people are listed. After the choice a single action row remains, so the
    // hint must be smaller.
    const int before = f.view->sizeHint().height();
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.view->content().highlightedIndex(), 1);
    // The caret stays at offset 11, the end of "buy milk @a".
    EXPECT_EQ(f.view->textController().selection().extentOffset, QStringLiteral("buy milk @a").size()) << "Down never moves the caret";
    // Tab takes the highlighted row, index 1, which is Alan Turing with id "u2".
    f.key(Qt::Key_Tab);
    ASSERT_TRUE(f.view->content().assignee());
    EXPECT_EQ(f.view->content().assignee()->id, "u2");
    EXPECT_LT(f.view->sizeHint().height(), before) << "the window shrinks back to the action rows";

    f.type("#");
    EXPECT_EQ(f.view->rowTitles(), (QStringList{"errands", "family", "focus"}));
    f.type("fam");
    EXPECT_EQ(f.view->rowTitles(), (QStringList{"fam", "family"})) << "the typed term comes first, as a new label";
    // Row 0 is the new label "fam", so one Down is needed to reach the existing "family".
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.view->content().labels(), QStringList{"family"});
    f.type("#zz");
    EXPECT_EQ(f.view->rowTitles(), QStringList{"zz"}) << "an unknown term is offered as a new label";
    f.grab("create-label");
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.view->content().selectionType(), TokenSelectionType::none);
    EXPECT_EQ(f.dismissed, 0) << "Escape first cancels the token being typed";
    // With the token cancelled, Return reaches "Create task". The labels checked below show that
    // "zz" was never added.
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.created.size(), 1u);
    EXPECT_EQ(f.created[0].assigneeId, "u2");
    EXPECT_EQ(f.created[0].labels, QStringList{"family"});
}

TEST(QuickCommandContentView, BlankTextCreatesNothingAndEscapeWithNothingToCancelDismisses) {
    for (const bool dark : {false, true}) {
        ViewFixture f(dark);
        f.grab(dark ? "empty-dark" : "empty-light");
        f.type("   ");
        f.key(Qt::Key_Return);
        EXPECT_TRUE(f.created.empty());
        EXPECT_EQ(f.view->textController().text().text(), "   ") << "the text stays";
        // No token or due date is pending, so this Escape goes straight to the host's dismiss.
        f.key(Qt::Key_Escape);
        EXPECT_EQ(f.dismissed, 1);
        // The frame's corner is outside its rounded edge: see-through.
        const QImage image = f.view->grab().toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // The grabbed image is measured in device pixels: at a ratio of 2 it is twice kMaxWidth
        // wide.
        EXPECT_EQ(image.width(), QuickCommandContentView::kMaxWidth * image.devicePixelRatio());
    }
}

// The app in front when the window opened sits beside the field, drawn from its icon bytes and
// named by its tooltip; the badge over it forgets it, and the action rows lose "Remove linked app".
TEST(QuickCommandContentView, TheLinkedAppShowsBesideTheFieldAndItsBadgeRemovesIt) {
    for (const bool dark : {false, true}) {
        ViewFixture f(dark);
        QImage picture(22, 22, QImage::Format_ARGB32);
        // One flat colour makes the check independent of scaling, and PNG is lossless, so the
        // centre pixel can be compared exactly.
        picture.fill(QColor(0, 120, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The fixture shows the view without an opening event, so the linked app is handed to the
        // controller directly.
        f.view->content().onShow(ShowQuickCommandEvent{ForegroundApp{QStringLiteral("Firefox"), QStringLiteral("firefox"), png}, true, {}});
        auto* button = f.view->findChild<QWidget*>(QStringLiteral("linkedAppButton"));
        ASSERT_NE(button, nullptr);
        // Runs the event loop until the button appears, as it need not be visible when onShow
        // returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
        EXPECT_EQ(f.view->rowTitles(), (QStringList{"Create task", "Remove linked app"}));
        // The app's own picture, in the button's middle.
        const QImage drawn = button->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(0, 120, 255));
        auto* tooltip = button->findChild<zyn::ZynTooltip*>();
        ASSERT_NE(tooltip, nullptr);
        // This point lies on the badge: the click there at the end removes the app, while the one
        // at (1, 1) does not.
        QTest::mouseMove(button, QPoint(16, 16));
        f.grab(dark ? "linked-app-dark" : "linked-app-light");
        // A click beside the badge leaves the app.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
        // The badge has the effect of the "Remove linked app" row: the controller forgets the app,
        // and button and row go with it.
        EXPECT_FALSE(f.view->content().linkedApp().has_value());
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(f.view->rowTitles(), (QStringList{"Create task"}));
    }
}

}  // namespace
}  // namespace quillane
