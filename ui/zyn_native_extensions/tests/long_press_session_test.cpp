#include "ui/zyn_native_extensions/long_press_session.h"

#include "ui/zyn_native_extensions/fake_drag_session.h"

#include "kit/async/completer.h"
#include "kit/async/wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zyn {
namespace {

TEST(LongPressSession, ResourcesGoOnceTheLastScopeEndsInTheOrderTheyCame) {
    LongPressSession session;
    std::vector<std::string> log;
    kit::Completer<void> interaction;
    QCoro::Task<> open;
    session.run([&] {
        session.addCleanup([&] { log.push_back("fake session"); });
        open = session.extend(interaction.future());
        session.addCleanup([&] { log.push_back("images"); });
    });
    EXPECT_EQ(session.depth(), 1) << "the interaction still runs";
    EXPECT_TRUE(log.empty());
    interaction.complete();
    kit::runPostedUntilDone(std::move(open));
    EXPECT_EQ(session.depth(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"fake session", "images"}));
    // A failure passes on after the scope closed, and the clean-up still runs.
    session.addCleanup([&] { log.push_back("after failure"); });
    EXPECT_THROW(session.run([]() -> int { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_EQ(session.depth(), 0);
    EXPECT_EQ(log.back(), "after failure");
}

// The session a drag area's configuration provider watches before the native drag exists: what
// it shows after each sequence of the interaction's and the native drag's steps.
TEST(FakeDragSession, ShowsTheTurnIntoADragItsAbandonAndTheRealDragsPlaceAndEnd) {
    enum Step { begin, cancel, start, realMoves, realEnds, dispose };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool dragging;
        std::optional<DropOperation> completed;
        std::optional<QPointF> location;
        int notices;  // what a provider listening to the three values hears
    };
    const Case cases[] = {
        {"nothing yet", {}, false, std::nullopt, std::nullopt, 0},
        {"the turn into a drag begins", {begin}, true, std::nullopt, std::nullopt, 1},
        {"abandoned while dragging", {begin, cancel}, false, DropOperation::none, std::nullopt, 3},
        {"abandoned before it began", {cancel}, false, std::nullopt, std::nullopt, 0},
        {"the real drag moves", {begin, start, realMoves}, true, std::nullopt, QPointF(60, 70), 2},
        {"the real drag ends", {begin, start, realMoves, realEnds}, false, DropOperation::move, QPointF(60, 70), 4},
        {"the real drag ends without a move", {begin, start, realEnds}, false, DropOperation::move, std::nullopt, 3},
        {"disposed, it follows no more", {begin, start, dispose, realMoves, realEnds}, true, std::nullopt, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        LongPressSession scope;
        std::shared_ptr<FakeDragSession> fake;
        auto real = std::make_shared<DragSession>();
        int heard = 0;
        scope.run([&] {
            fake = FakeDragSession::create(scope);
            EXPECT_EQ(scope.dragSession(), fake) << c.name;
            fake->session()->draggingChanged().addListener([&] { ++heard; });
            fake->session()->dragCompletedChanged().addListener([&] { ++heard; });
            fake->session()->locationChanged().addListener([&] { ++heard; });
            for (Step step : c.steps) switch (step) {
                case begin: fake->beginDragging(); break;
                case cancel: fake->cancelDragging(); break;
                case start: fake->startDrag(real); break;
                case realMoves:
                    real->setDragging(true);
                    real->setLastScreenLocation(QPointF(60, 70));
                    break;
                case realEnds:
                    real->setDragging(false);
                    real->setDragCompleted(DropOperation::move);
                    real->dispose();
                    break;
                case dispose: fake->dispose(); break;
                }
            const DragSession& seen = *fake->session();
            EXPECT_EQ(seen.dragging(), c.dragging) << c.name;
            EXPECT_EQ(seen.dragCompleted(), c.completed) << c.name;
            EXPECT_EQ(seen.lastScreenLocation(), c.location) << c.name;
            EXPECT_EQ(heard, c.notices) << c.name;
        });
        // The interaction's clean-up disposes it: the provider's listeners go, the scope forgets it.
        EXPECT_TRUE(fake->disposed()) << c.name;
        EXPECT_EQ(scope.dragSession(), nullptr) << c.name;
        EXPECT_FALSE(fake->session()->dragCompletedChanged().hasListeners()) << c.name;
        EXPECT_FALSE(real->dragCompletedChanged().hasListeners()) << c.name;
    }
}

// A clean-up callback that registers another, or opens and closes a scope, does not disturb the
// clean-up under way: what it registered waits for the next one.
TEST(LongPressSession, ACallbackRegisteringMoreDuringTheCleanUpWaitsForTheNext) {
    LongPressSession session;
    std::vector<std::string> log;
    session.run([&] {
        session.addCleanup([&] {
            log.push_back("first");
            session.addCleanup([&] { log.push_back("registered by first"); });
        });
        session.addCleanup([&] {
            log.push_back("second");
            // A scope opened and closed inside the clean-up (a drop result arriving, say).
            session.run([&] { session.addCleanup([&] { log.push_back("registered by a scope"); }); });
        });
        session.addCleanup([&] { log.push_back("third"); });
    });
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(session.pendingCleanups(), 2u);
    EXPECT_EQ(session.depth(), 0);
    session.run([] {});
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "registered by first", "registered by a scope"}));
    EXPECT_EQ(session.pendingCleanups(), 0u);
}

// Records what reaches the real drag.
struct ForwardedEvents final : SingleDrag {
    std::vector<std::string> seen;
    void update(const SingleDragUpdateDetails&) override { seen.push_back("update"); }
    void end(const SingleDragEndDetails&) override { seen.push_back("end"); }
    void cancel() override { seen.push_back("cancel"); }
    void longPressRecognized() override { seen.push_back("longPress"); }
};

TEST(LongPressPlaceholderDrag, WhatTheFingerDidMeanwhileReachesTheRealDrag) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // what the finger does before the real drag exists
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"moves are lost", {"update", "update"}, {}},
        {"the long press and the release, in that order", {"update", "longPress", "end"}, {"longPress", "end"}},
        {"a cancel is all that arrives", {"longPress", "end", "cancel"}, {"cancel"}},
    };
    for (const auto& c : cases) {
        kit::Completer<std::shared_ptr<SingleDrag>> prepared;
        auto delayed = DelayedDrag::start(prepared.future());
        for (const auto& e : c.before) {
            if (e == "update") delayed->update({QPointF(1, 2)});
            if (e == "longPress") delayed->longPressRecognized();
            if (e == "end") delayed->end({QPointF()});
            if (e == "cancel") delayed->cancel();
        }
        auto real = std::make_shared<ForwardedEvents>();
        prepared.complete(real);
        for (int i = 0; i < 50 && !delayed->real(); ++i) QCoreApplication::processEvents();
        ASSERT_NE(delayed->real(), nullptr) << c.name;
        EXPECT_EQ(real->seen, c.seen) << c.name;
        // Afterwards everything is forwarded at once.
        delayed->update({QPointF(3, 4)});
        EXPECT_EQ(real->seen.back(), "update") << c.name;
    }
    // No real drag for good: the placeholder takes the finger's events and does nothing.
    kit::Completer<std::shared_ptr<SingleDrag>> none;
    auto delayed = DelayedDrag::start(none.future());
    none.complete(nullptr);
    delayed->end({QPointF()});
    EXPECT_EQ(delayed->real(), nullptr);
}

TEST(LongPressPrimaryItem, TheItemUnderTheFingerElseTheNearest) {
    const std::vector<QRectF> rows = {QRectF(0, 0, 100, 40), QRectF(0, 40, 100, 40), QRectF(200, 0, 100, 40)};
    struct Case {
        QPointF at;
        std::optional<std::size_t> item;
    };
    const Case cases[] = {
        {{10, 10}, 0},
        {{10, 40}, 1},     // the bottom edge belongs to the next row
        {{100, 10}, 0},    // on the first's right edge, which is outside it: still the nearest by centre
        {{150, 20}, 2},    // equally near the first and the third: the later
        {{50, 200}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(findPrimaryItem(rows, c.at), c.item) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(findPrimaryItem({}, QPointF()), std::nullopt);
}

}  // namespace
}  // namespace zyn
