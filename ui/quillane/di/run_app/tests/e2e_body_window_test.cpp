#include "ui/quillane/di/run_app/e2e_body_window.h"

#include <QApplication>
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
    const Delta expected = Delta()
                               .insert(QStringLiteral("Milk and oats\n"), line("n1"))
                               .insert(QStringLiteral("Eggs"), {{QStringLiteral("bold"), true}, {QStringLiteral("node_id"), "n2"}})
                               .insert(QStringLiteral("\n"), line("n2"));
    EXPECT_EQ(handedOn.back(), expected);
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

}  // namespace
}  // namespace quillane
