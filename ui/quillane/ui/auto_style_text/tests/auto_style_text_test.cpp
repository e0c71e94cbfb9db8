/*
 * Drives a real AutoStyleText widget, fed by a stream of user lists, and checks its shown text,
 * its links, its selection and its measures. A test builds a Rig and pushes a user list to get the
 * items to show, since they stay empty until the first list arrives; a list without users is
 * enough for a text without mentions. Mouse tests find their target by laying the shown text out a
 * second time and asking where a character stands. Opened addresses are recorded instead of
 * launched, but copies go to the application's own clipboard, which the tests share.
 */
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"

#include "kit/async/stream_controller.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace auto_style_text_view_tests {
namespace {

const QString annaId = QStringLiteral("0b5e1c2a-3d4f-4a6b-8c9d-0e1f2a3b4c5d");

class RecordingUrlHandler : public UrlHandler {
public:
    std::vector<QString> opened;
    void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode>) override { opened.push_back(url); }
};

// Each call gives the same id, so a different last name reads as a rename of one user and not as a
// second user.
User anna(const char* last = "Smith") {
    User u;
    u.id = annaId;
    u.firstName = QStringLiteral("Anna");
    u.lastName = QString::fromLatin1(last);
    return u;
}

// The members' order matters: view is declared last and so destroyed first, and its destructor
// still detaches from a view model whose source reads users.
struct Rig {
    kit::StreamController<std::vector<User>> users{kit::StreamKind::Broadcast};
    std::shared_ptr<RecordingUrlHandler> urls = std::make_shared<RecordingUrlHandler>();
    std::unique_ptr<AutoStyleText> view;

    Rig(const QString& text, bool selectable) {
        AutoStyleText::Props props;
        props.text = text;
        props.selectable = selectable;
        props.urlHandler = urls;
        // The lambda holds the Rig's address, so a Rig has to stay where it was built.
        props.viewModel = std::make_shared<AutoStyleTextViewModel>([this] { return users.stream(); },
                                                                   std::make_shared<const AutoStyleTextPatterns>());
        view = std::make_unique<AutoStyleText>(std::move(props));
        // 900 pixels keep the short test texts on one line, the same width pointOf lays its single
        // line out in.
        view->resize(900, 60);
        view->show();
    }
    // The middle of the first character of `part` in the shown text.
    QPoint pointOf(const QString& part) const {
        // This layout has the default style and no bold ranges, so its positions match the
        // widget's only for text that no mention precedes. Only the first line is laid out: `part`
        // has to stand in it, and the first occurrence counts.
        QTextLayout layout(view->shownText(), kit::TextStyle().toFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(900);
        layout.endLayout();
        const int at = int(view->shownText().indexOf(part));
        return QPoint(int(line.cursorToX(at)) + 3, int(line.height() / 2));
    }
};

TEST(AutoStyleTextTest, ItemsWaitForTheUsersAndFollowTheirChanges) {
    Rig rig("@[user:" + annaId + "] please check", true);
    EXPECT_TRUE(rig.view->items().empty());
    rig.users.add({anna()});
    EXPECT_EQ(rig.view->shownText(), QStringLiteral("@Anna Smith please check"));
    rig.users.add({anna("Jones")});
    EXPECT_EQ(rig.view->shownText(), QStringLiteral("@Anna Jones please check"));
    // A mention whose user is gone shows as nothing, and the space that followed it stays at the
    // front.
    rig.users.add({});
    EXPECT_EQ(rig.view->shownText(), QStringLiteral(" please check"));
}

TEST(AutoStyleTextTest, ClickingALinkOpensOnlyWebAddresses) {
    Rig rig("see example.com and file:///etc/passwd", true);
    rig.users.add({});
    QTest::mouseMove(rig.view.get(), rig.pointOf("example"));
    EXPECT_EQ(rig.view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(rig.view.get(), Qt::LeftButton, {}, rig.pointOf("example"));
    QTest::mouseClick(rig.view.get(), Qt::LeftButton, {}, rig.pointOf("file:"));
    // One entry checks two things at once: the address written without a scheme was opened with
    // https, and the click on the file address opened nothing.
    EXPECT_EQ(rig.urls->opened, std::vector<QString>{"https://example.com"});
    QTest::mouseMove(rig.view.get(), rig.pointOf("and"));
    EXPECT_EQ(rig.view->cursor().shape(), Qt::IBeamCursor);
}

TEST(AutoStyleTextTest, NotSelectableLinksDoNothing) {
    Rig rig("see https://example.com now", false);
    rig.users.add({});
    QTest::mouseClick(rig.view.get(), Qt::LeftButton, {}, rig.pointOf("example"));
    EXPECT_TRUE(rig.urls->opened.empty());
}

TEST(AutoStyleTextTest, SelectAllAndCopy) {
    Rig rig("hello there", true);
    rig.users.add({});
    // A known text on the clipboard shows whether the copy without a selection left it alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    rig.view->setFocus();
    QTest::keyClick(rig.view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "nothing selected, nothing copied";
    QTest::keyClick(rig.view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rig.view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello there"));
    // A drag over "there" selects it.
    QTest::mousePress(rig.view.get(), Qt::LeftButton, {}, rig.pointOf("there") - QPoint(2, 0));
    // The widget extends a selection only while buttons() holds the left button, so the event
    // states it. The point lies right of the text, where the nearest cursor position is the line's
    // end: the anchor is 6, the extent 11, and "there" is selected.
    QMouseEvent move(QEvent::MouseMove, QPointF(rig.view->width() - 2, rig.pointOf("there").y()), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.view.get(), &move);
    QTest::mouseRelease(rig.view.get(), Qt::LeftButton, {}, QPoint(rig.view->width() - 2, rig.pointOf("there").y()));
    EXPECT_EQ(rig.view->selectedText(), QStringLiteral("there"));
}

// A message of two lines shows two lines, as wide as the wider, and copies its line break.
// The measures are taken once per width and kept, and taken anew when what shows changes: the
// text, a user's name, the width asked for. A selection changes none of them.
TEST(AutoStyleTextTest, ItsMeasuresFollowTheTextTheNamesAndTheWidth) {
    Rig rig("@[user:" + annaId + "] please check", true);
    rig.users.add({anna()});
    // The bounds below are given in parts of a line or a word, so they hold whatever font the
    // machine picks.
    const QFontMetricsF metrics(kit::TextStyle().toFont());
    const int oneLine = rig.view->heightForWidth(900);
    const int hint = rig.view->sizeHint().width();
    EXPECT_EQ(rig.view->heightForWidth(900), oneLine);
    // Narrow: the words wrap; wide again: one line.
    EXPECT_GT(rig.view->heightForWidth(60), oneLine + metrics.height() / 2);
    // Asking at 60 in between laid the text out at another width; the answer for 900 must not be
    // affected by it.
    EXPECT_EQ(rig.view->heightForWidth(900), oneLine);
    // A longer name widens the text.
    rig.users.add({anna("Smith-Montgomery-Jones")});
    // The mention is drawn in bold while metrics measures the plain font, so half of the added
    // name's plain width is asked for, not an exact sum.
    EXPECT_GT(rig.view->sizeHint().width(), hint + metrics.horizontalAdvance(QStringLiteral("-Montgomery-Jones")) / 2);
    // A text of three lines is three lines high at the width it had.
    rig.view->setText(QStringLiteral("one\ntwo\nthree"));
    rig.users.add({anna()});
    ASSERT_EQ(rig.view->shownText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_GT(rig.view->heightForWidth(900), oneLine + 2 * metrics.height() - metrics.height() / 2);
    const int threeLines = rig.view->heightForWidth(900);
    rig.view->selectAll();
    EXPECT_EQ(rig.view->heightForWidth(900), threeLines);
    // The selection gives back the text's own line breaks, not the separators used inside the
    // layout.
    EXPECT_EQ(rig.view->selectedText(), QStringLiteral("one\ntwo\nthree"));
}

TEST(AutoStyleTextTest, ALineBreakInTheTextStartsALine) {
    Rig one("hello there", true);
    Rig two("hello\nthere", true);
    one.users.add({});
    two.users.add({});
    ASSERT_EQ(two.view->shownText(), QStringLiteral("hello\nthere"));
    const QFontMetricsF metrics(kit::TextStyle().toFont());
    EXPECT_GT(two.view->heightForWidth(900), one.view->heightForWidth(900) + metrics.height() / 2);
    // The two-line text is as wide as its wider word, so it must be narrower than "hello there" by
    // at least half of "hello".
    EXPECT_LT(two.view->sizeHint().width(), one.view->sizeHint().width() - metrics.horizontalAdvance(QStringLiteral("hello")) / 2);
    two.view->setFocus();
    QTest::keyClick(two.view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(two.view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello\nthere"));
}

}  // namespace
}  // namespace auto_style_text_view_tests
}  // namespace quillane
