// The debug page's state over recording streams: entries newest first (those logged before the
// page opened too, and none after it closed), the pending jobs, the folder once known, group
// highlighting by clicks, and "Copy"'s text per tab.
#include "ui/quillane/ui/dev/debug_view_model.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/replay_subject.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Plays log entries and pending jobs into a DebugViewModel through subjects the fixture owns, then
// reads back its entries, folder, highlight and copy text. make() wires the subjects in as
// services and initializes the model, so whatever a test adds earlier has to arrive by replay and
// whatever it adds later arrives live. The folder must be set before make(), which starts the
// model with it.
DebugLogEntry entry(const QString& title, std::optional<QString> group) {
    DebugLogEntry e;
    e.title = title;
    e.groupId = std::move(group);
    e.category = DebugLogEntryCategory::send();
    return e;
}

class DebugViewModelTest : public ::testing::Test {
protected:
    // Replays what was added before anyone listened; this is how an entry logged ahead of make()
    // still reaches the model.
    kit::ReplaySubject<DebugLogEntry> log;
    kit::BehaviorSubject<std::vector<PendingJob>> jobs;
    std::optional<QString> directory;

    std::unique_ptr<DebugViewModel> make() {
        DebugViewModel::Services s;
        s.watchEntries = [this] { return log.stream(); };
        s.watchPendingJobs = [this] { return jobs.stream(); };
        // Ends without suspending, so the tests can check the folder straight after make() without
        // turning an event loop.
        s.logDirectory = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(directory); };
        auto model = std::make_unique<DebugViewModel>(std::move(s));
        model->initialize();
        return model;
    }
    static QStringList titles(const std::vector<DebugLogEntry>& entries) {
        QStringList out;
        for (const auto& e : entries) out << e.title;
        return out;
    }
};

TEST_F(DebugViewModelTest, EntriesShowNewestFirstFromTheEngineStartAndCopyAsTheirTextForms) {
    log.add(entry("before the page", "g1"));
    directory = "/tmp/logs";
    auto model = make();
    log.add(entry("after", std::nullopt));
    EXPECT_EQ(titles(model->entries()), (QStringList{"after", "before the page"}));
    EXPECT_EQ(model->logDirectory(), QString("/tmp/logs"));
    // Each entry is followed by a blank line, the last one too, so two entries give "A\n\nB\n\n"
    // and not a joined list.
    EXPECT_EQ(model->copyText(), model->entries()[0].toString() + "\n\n" + model->entries()[1].toString() + "\n\n");

    // "Pending Jobs" with none: an empty text; with one: its form and the blank line.
    model->setTab(DebugTab::pendingJobs);
    // Nothing has been added to jobs yet, so the tab must cope with a stream that has not
    // delivered a list.
    EXPECT_EQ(model->copyText(), "");
    const PendingJob job{"j1", "sendTask", kit::Json::object(), zyn::UtcDateTime(2026, 12, 30)};
    jobs.add({job});
    EXPECT_EQ(model->copyText(), job.toString() + "\n\n");

    model->dispose();
    log.add(entry("gone", std::nullopt));
    EXPECT_EQ(model->entries().size(), 2u);
}

TEST_F(DebugViewModelTest, AClickHighlightsTheRowsGroupAndASecondClickOrAGrouplessRowClearsIt) {
    directory.reset();
    auto model = make();
    EXPECT_FALSE(model->logDirectory().has_value()) << "no folder: nothing to open";
    struct Case {
        const char* name;
        std::optional<QString> before;
        std::optional<QString> tapped;
        std::optional<QString> after;
    } cases[] = {
        {"a row of a group", std::nullopt, QString("g1"), QString("g1")},
        {"a row of the highlighted group", QString("g1"), QString("g1"), std::nullopt},
        {"a row of another group", QString("g1"), QString("g2"), QString("g2")},
        {"a row without a group", QString("g1"), std::nullopt, std::nullopt},
        {"a row without a group, none highlighted", std::nullopt, std::nullopt, std::nullopt},
    };
    // One model serves all cases, so a highlight left by one case must be cleared before the next.
    // In the second case a tap on g1 sets the highlight and the tap under test, g1 again, takes it
    // away.
    for (const auto& c : cases) {
        // Reach the case's start from no highlight.
        if (model->highlightedGroup()) model->tapEntry(entry("x", std::nullopt));
        if (c.before) model->tapEntry(entry("x", c.before));
        ASSERT_EQ(model->highlightedGroup(), c.before) << c.name;
        model->tapEntry(entry("tapped", c.tapped));
        EXPECT_EQ(model->highlightedGroup(), c.after) << c.name;
    }
}

}  // namespace
}  // namespace quillane
