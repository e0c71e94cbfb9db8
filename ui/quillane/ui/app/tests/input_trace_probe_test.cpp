// The input trace tells the keys and pointer moves the widgets received, each with its receiver,
// a run of moves over one widget as one entry with its count, and where things stand now.
#include "ui/quillane/ui/app/input_trace_probe.h"

#include "kit/async/wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillane::testing {
namespace {

kit::Json trace(ProbeCommands& commands) { return kit::runPostedUntilDone(commands.at("inputTrace")(kit::Json{{"method", "inputTrace"}}, nullptr)); }

std::vector<kit::Json> entriesOf(const kit::Json& answer, const std::string& event) {
    std::vector<kit::Json> out;
    for (const auto& entry : answer.at("events"))
        if (entry.value("event", std::string()) == event) out.push_back(entry);
    return out;
}

TEST(InputTraceProbeTest, KeysAndARunOfMovesAreToldWithTheirReceiverOnceTheTraceIsAsked) {
    ProbeCommands commands = inputTraceProbeCommands();
    QWidget window;
    window.setObjectName(QStringLiteral("traceWindow"));
    auto* field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(10, 10, 200, 30);
    field->setMouseTracking(true);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
    // Three events alive at once: the trace tells an event passed on to a parent by its address.
    std::vector<std::unique_ptr<QMouseEvent>> moves;
    for (int x : {20, 30, 40})
        moves.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, QPointF(x, 15), QPointF(x, 15), QPointF(x + 100, 115), Qt::NoButton, Qt::NoButton,
                                                      Qt::NoModifier));
    for (auto& move : moves) QApplication::sendEvent(field, move.get());

    const kit::Json answer = trace(commands);
    const auto presses = entriesOf(answer, "keyPress");
    const auto releases = entriesOf(answer, "keyRelease");
    const auto moved = entriesOf(answer, "move");
    ASSERT_EQ(presses.size(), 1u) << answer.dump();
    ASSERT_EQ(releases.size(), 1u) << answer.dump();
    EXPECT_EQ(presses[0].value("receiver", std::string()), "QLineEdit#field in QWidget") << answer.dump();
    EXPECT_EQ(presses[0].value("text", std::string()), "Shift+A") << answer.dump();
    EXPECT_FALSE(presses[0].contains("drags")) << "a key does not count the drags: " << answer.dump();
    EXPECT_FALSE(presses[0].contains("count")) << answer.dump();
    ASSERT_EQ(moved.size(), 1u) << "one entry for the run of moves over the field: " << answer.dump();
    EXPECT_EQ(moved[0].value("count", 0), 3) << answer.dump();
    const int x = moved[0].value("x", 0);
    EXPECT_TRUE(x == 120 || x == 130 || x == 140) << "the run tells where the pointer moved: " << answer.dump();
    EXPECT_EQ(moved[0].value("y", 0), 115) << answer.dump();
    EXPECT_EQ(moved[0].value("drags", -1), 0) << answer.dump();
    EXPECT_LT(presses[0].value("ms", -1), 1'000'000) << answer.dump();
    EXPECT_EQ(answer.at("events").back().value("event", std::string()), "now") << answer.dump();

    // Asked again, the trace holds the same entries: nothing is taken by the asking.
    EXPECT_EQ(entriesOf(trace(commands), "keyPress"), presses);
}

}  // namespace
}  // namespace quillane::testing
