// The message bubble's sides, widths and parts, laid out in a themed window 600 wide.
#include "ui/quillane/ui/message/view/message_bubble.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quillane {
namespace {

class MessageBubbleTest : public ::testing::Test {
protected:
    QWidget window;
    void SetUp() override {
        window.resize(600, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        window.show();
    }
    MessageBubble* show(MessageBubble::Props props) {
        auto* bubble = new MessageBubble(std::move(props), &window);
        window.layout()->addWidget(bubble);
        QApplication::processEvents();
        window.layout()->activate();
        return bubble;
    }
    static QString longText() { return QString("word ").repeated(40).trimmed(); }
};

// Own messages on the right, others' on the left; texts at most 340 wide with 54 on the far side;
// an interactive one at most 260, with no margin on the left.
TEST_F(MessageBubbleTest, SidesAndWidthsByKind) {
    struct Case {
        const char* what;
        bool own;
        MessageBubbleType type;
        int maxWidth;
    } cases[] = {
        {"own text", true, MessageBubbleType::text, 340},
        {"others' text", false, MessageBubbleType::text, 340},
        {"interactive", true, MessageBubbleType::interactive, 260},
    };
    for (const Case& c : cases) {
        MessageBubble::Props props;
        props.isAuthorCurrentUser = c.own;
        props.type = c.type;
        props.message = longText();
        MessageBubble* row = show(std::move(props));
        const QRect box(row->bubble()->mapTo(row, QPoint()), row->bubble()->size());
        EXPECT_EQ(box.width(), c.maxWidth) << c.what;
        if (c.own) {
            EXPECT_EQ(box.right(), row->width() - 1) << c.what << ": on the right";
        } else {
            EXPECT_EQ(box.left(), 0) << c.what << ": on the left";
        }
        const QMargins margins = row->layout()->contentsMargins();
        EXPECT_EQ(margins.left(), c.own && c.type != MessageBubbleType::interactive ? 54 : 0) << c.what;
        EXPECT_EQ(margins.right(), c.own ? 0 : 54) << c.what;
        EXPECT_EQ(margins.bottom(), 6) << c.what;
    }
}

// Others' messages show the first word of the author's name; one's own no author line; a short
// text keeps a narrow bubble; the time is the local one as "h:mm AP".
TEST_F(MessageBubbleTest, AuthorFirstWordTimeAndANarrowBubble) {
    MessageBubble::Props theirs;
    theirs.message = "Hi";
    UserStub author;
    author.userId = "anna";
    author.displayName = "Anna Maria Smith";
    theirs.author = author;
    theirs.createdAt = QDateTime(QDate(2026, 12, 29), QTime(15, 5));
    MessageBubble* row = show(std::move(theirs));
    const auto* name = row->findChild<QLabel*>("taskDetailsMessageAuthor");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Anna");
    const auto* time = row->findChild<QLabel*>("taskDetailsMessageTime");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), "3:05 PM");
    EXPECT_LT(row->bubble()->width(), 200) << "as wide as its parts";

    MessageBubble::Props mine;
    mine.isAuthorCurrentUser = true;
    mine.message = "Hi";
    mine.author = author;
    MessageBubble* own = show(std::move(mine));
    EXPECT_EQ(own->findChild<QLabel*>("taskDetailsMessageAuthor"), nullptr);
    EXPECT_EQ(own->findChild<QLabel*>("taskDetailsMessageTime"), nullptr) << "no time given";
}

// The alert header and its dismiss button show on interactive (own) bubbles only, and the
// actions sit under the text.
TEST_F(MessageBubbleTest, TheAlertShowsOnTheOwnSideOnly) {
    int dismissed = 0;
    for (const bool own : {true, false}) {
        MessageBubble::Props props;
        props.isAuthorCurrentUser = own;
        props.type = own ? MessageBubbleType::interactive : MessageBubbleType::text;
        props.message = "Question?";
        props.alertText = "Only you can see this message";
        props.onAlertDismissed = [&dismissed] { ++dismissed; };
        props.actions.push_back([](QWidget* parent) -> QWidget* {
            auto* action = new QLabel("Act", parent);
            action->setObjectName("action");
            return action;
        });
        MessageBubble* row = show(std::move(props));
        EXPECT_EQ(row->findChild<QLabel*>("messageAlert") != nullptr, own) << own;
        EXPECT_EQ(row->findChild<QWidget*>("messageAlertDismiss") != nullptr, own) << own;
        const auto* action = row->findChild<QWidget*>("action");
        const auto* text = row->findChild<QWidget*>("taskDetailsMessageText");
        ASSERT_TRUE(action && text);
        EXPECT_GT(action->mapTo(row, QPoint()).y(), text->mapTo(row, QPoint()).y());
    }
}

}  // namespace
}  // namespace quillane
