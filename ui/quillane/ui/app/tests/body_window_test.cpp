#include "ui/quillane/ui/app/body_window.h"

#include "kit/editor/view/document_editor_view.h"

#include <QApplication>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::Delta;

kit::DeltaAttributes line(const char* id) { return {{QStringLiteral("node_id"), id}}; }

// A window on a body; what the user's edits hand on is kept.
class BodyWindowTest : public ::testing::Test {
protected:
    void open(const Delta& body) {
        window = std::make_unique<BodyEditorWindow>(QStringLiteral("Quillane body b"), QStringLiteral("List"),
                                                    [this](Delta next) { handedOn.push_back(std::move(next)); }, false);
        window->show(body);
        window->QWidget::show();
        QApplication::processEvents();
    }
    // The pointer at the right end of the first line: the caret at its end.
    void clickEndOfFirstLine() {
        QWidget* view = window->editorView();
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 4, 16));
        QApplication::processEvents();
    }

    // Where the view of `shown` shows the place before the character at `offset` of the line
    // `nodeId`, in the view's coordinates.
    static QPoint placeOf(BodyEditorWindow& shown, const QString& nodeId, int offset) {
        auto* view = static_cast<kit::editor::DocumentEditorView*>(shown.editorView());
        view->layoutNow();
        const auto rect = view->documentLayout().rectForPosition(kit::editor::textPosition(nodeId, offset));
        if (!rect) return {};
        const QRectF inView = view->documentToViewport(*rect);
        return QPoint(int(inView.left()) + 1, int(inView.center().y()));
    }

    std::unique_ptr<BodyEditorWindow> window;
    std::vector<Delta> handedOn;
};

// Typed letters change only their line: the other lines and the formatted run stay as they were.
TEST_F(BodyWindowTest, TypingHandsOnTheBodyWithOnlyThatLineChanged) {
    const Delta body = Delta().insert(QStringLiteral("Milk\n"), line("n1")).insert(QStringLiteral("Eggs"), {{QStringLiteral("bold"), true}, {QStringLiteral("node_id"), "n2"}}).insert(QStringLiteral("\n"), line("n2"));
    open(body);
    EXPECT_TRUE(handedOn.empty());
    clickEndOfFirstLine();
    QTest::keyClicks(window->editorView(), QStringLiteral(" and oats"));
    ASSERT_FALSE(handedOn.empty());
    // In the stored line form: the line's id on its newline, the bold run kept.
    const Delta expected = Delta()
                               .insert(QStringLiteral("Milk and oats\n"), line("n1"))
                               .insert(QStringLiteral("Eggs"), {{QStringLiteral("bold"), true}})
                               .insert(QStringLiteral("\n"), line("n2"));
    EXPECT_EQ(handedOn.back(), expected) << handedOn.back().toString().toStdString();
    EXPECT_EQ(window->body(), expected);
    // In the other theme the editor is laid out again over the same body and keeps the keys.
    window->setDark(true);
    EXPECT_FALSE(window->grabWithoutCaret().isNull());
    EXPECT_GT(window->editorView()->height(), 100);
    EXPECT_TRUE(window->editorView()->hasFocus() || !window->isActiveWindow());
}

// A change from elsewhere before the caret moves it on: what is typed next lands where the user
// was typing.
TEST_F(BodyWindowTest, AChangeFromElsewhereMovesTheCaretWithItsText) {
    open(Delta().insert(QStringLiteral("Milk\n"), line("n1")));
    clickEndOfFirstLine();
    const Delta remote = Delta().insert(QStringLiteral("Oat "), line("n1"));
    window->show(Delta().insert(QStringLiteral("Oat Milk\n"), line("n1")), remote);
    EXPECT_TRUE(handedOn.empty()) << "a change from elsewhere is not the user's";
    QTest::keyClicks(window->editorView(), QStringLiteral("!"));
    ASSERT_FALSE(handedOn.empty());
    EXPECT_EQ(handedOn.back(), Delta().insert(QStringLiteral("Oat Milk!\n"), line("n1")));
}

// An empty body hands on nothing until typed into; Enter makes a new line with its own id.
TEST_F(BodyWindowTest, AnEmptyBodyGetsItsFirstLineWhenTypedInto) {
    open(Delta());
    EXPECT_TRUE(handedOn.empty());
    clickEndOfFirstLine();
    QTest::keyClicks(window->editorView(), QStringLiteral("Oats"));
    ASSERT_FALSE(handedOn.empty()) << "the empty body shows no line to type into";
    ASSERT_EQ(handedOn.back().operations().size(), 1u) << handedOn.back().toString().toStdString();
    EXPECT_EQ(handedOn.back().operations()[0].text, QStringLiteral("Oats\n"));
    EXPECT_TRUE(handedOn.back().operations()[0].attributes.contains(QStringLiteral("node_id")));
    handedOn.clear();
    open(Delta().insert(QStringLiteral("Milk\n"), line("n1")));
    clickEndOfFirstLine();
    QTest::keyClick(window->editorView(), Qt::Key_Return);
    QTest::keyClicks(window->editorView(), QStringLiteral("Tea"));
    ASSERT_FALSE(handedOn.empty());
    const auto& ops = handedOn.back().operations();
    ASSERT_EQ(ops.size(), 2u) << handedOn.back().toString().toStdString();
    EXPECT_EQ(ops[0], kit::DeltaOperation::insert(QStringLiteral("Milk\n"), line("n1")));
    EXPECT_EQ(ops[1].text, QStringLiteral("Tea\n"));
    const kit::Json* id = ops[1].attributes.find(QStringLiteral("node_id"));
    ASSERT_TRUE(id && id->is_string());
    EXPECT_NE(id->get<std::string>(), "n1");
}

// The body loads after the window is shown and laid out on the empty one, as it does when the
// store answers later: the editor then lays out and hit-tests the loaded lines, so a click on a
// word places the caret there and what is typed lands there.
TEST_F(BodyWindowTest, ABodyThatArrivesAfterTheWindowIsLaidOutTakesTheCaretWhereClicked) {
    const Delta body = Delta().insert(QStringLiteral("Oat Milk and eggs\n"), line("n1")).insert(QStringLiteral("Tea\n"), line("n2"));
    const Delta expected =
        Delta().insert(QStringLiteral("Oat Cold Milk and eggs\n"), line("n1")).insert(QStringLiteral("Tea\n"), line("n2"));
    // The place of "Milk" in a window that had the body before it was laid out.
    std::vector<Delta> referenceEdits;
    BodyEditorWindow reference(QStringLiteral("Quillane body r"), QStringLiteral("List"),
                               [&](Delta next) { referenceEdits.push_back(std::move(next)); }, false);
    reference.show(body);
    reference.QWidget::show();
    QApplication::processEvents();
    const QPoint milk = placeOf(reference, QStringLiteral("n1"), 4);
    ASSERT_FALSE(milk.isNull());
    QTest::mouseClick(reference.editorView(), Qt::LeftButton, {}, milk);
    QTest::keyClicks(reference.editorView(), QStringLiteral("Cold "));
    ASSERT_FALSE(referenceEdits.empty());
    ASSERT_EQ(referenceEdits.back(), expected) << "the place of the word is not where it shows";
    reference.close();

    open(Delta());
    window->layout()->activate();
    QApplication::processEvents();
    window->show(body);
    QApplication::processEvents();
    EXPECT_TRUE(handedOn.empty()) << "a body that loads is not the user's edit";
    QTest::mouseClick(window->editorView(), Qt::LeftButton, {}, milk);
    QTest::keyClicks(window->editorView(), QStringLiteral("Cold "));
    ASSERT_FALSE(handedOn.empty()) << "the keys reached no line";
    EXPECT_EQ(handedOn.back(), expected) << handedOn.back().toString().toStdString();
    EXPECT_EQ(window->body(), expected);
    // A later body with a line gone and a new one before the other keeps the caret in its line.
    window->show(Delta().insert(QStringLiteral("Bread\n"), line("n3")).insert(QStringLiteral("Oat Cold Milk and eggs\n"), line("n1")),
                 Delta().insert(QStringLiteral("Bread\n"), line("n3")).retain(23).remove(4));
    QTest::keyClicks(window->editorView(), QStringLiteral("!"));
    EXPECT_EQ(handedOn.back(),
              Delta().insert(QStringLiteral("Bread\n"), line("n3")).insert(QStringLiteral("Oat Cold !Milk and eggs\n"), line("n1")));
}

}  // namespace
}  // namespace quillane
