/*
 * Checks that the updater fills in an event's absent actor and timestamp and leaves present values
 * as they are. The actor comes from a callback that is run only when the event has none, so a
 * callback that throws does not disturb an event that is already complete.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_default_updater.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(TaskEventDefaultUpdater, FillsOnlyWhatIsAbsentWithTheAccountAndTheMillisecond) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    // The clock stands at .123456 and the expected timestamp is .123: the microseconds are
    // dropped.
    clock.setNowMicros(zyn::UtcDateTime(2026, 12, 17, 5, 0, 0, 123, 456).microsecondsSinceEpoch());
    int asked = 0;
    const TaskEventDefaultUpdater updater([&] {
        ++asked;
        return QStringLiteral("me");
    });
    const auto filled = updater.call(TaskEvent::completed({.id = "t", .origin = "inbox"}));
    EXPECT_EQ(filled, TaskEvent::completed({.id = "t", .origin = "inbox", .actorId = "me",
                                            .timestamp = DateTime(zyn::UtcDateTime(2026, 12, 17, 5, 0, 0, 123))}));
    const auto local = DateTime(zyn::LocalDateTime(2026, 1, 2, 3, 4));
    const auto kept = TaskEvent::labelAdded({.id = "t", .actorId = "someone", .timestamp = local, .label = "x"});
    // The first call has already run the callback, so the count starts again from zero.
    asked = 0;
    EXPECT_EQ(updater.call(kept), kept);
    EXPECT_EQ(asked, 0);
    // Signed out: only an event that needs the account fails.
    const TaskEventDefaultUpdater signedOut([]() -> QString { throw kit::StateError(QStringLiteral("Non-null account ID expected!")); });
    EXPECT_THROW(signedOut.call(TaskEvent::seen({.id = "t"})), kit::StateError);
    EXPECT_NO_THROW(signedOut.call(kept));
}

}  // namespace
}  // namespace quillane
