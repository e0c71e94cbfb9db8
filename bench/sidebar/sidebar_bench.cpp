// A 5,000-event sidebar catch-up (30 sections, 300 lists starred into them, then moves of lists
// between sections and of sections) through the event handler over the "sidebar" record of a
// preferences file, the list held in the record's flush scope as the sidebar's engine holds it;
// beside the same events applied to the groups in memory with one final write of the record.
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace quillane;
using Id = SidebarGroupIdentifier;

// Builds one deterministic event list and replays it through two paths that can be compared. In
// the first, each event passes through the handler, the repository and the shared preferences to a
// JSON file store; in the second, a pure fold over an in-memory record ends in a single store
// write. Both benchmarks call the same generator, so they time identical input. Stores and
// temporary directories are made anew for each iteration with the clock paused.
constexpr int kSections = 30;
constexpr int kLists = 300;
constexpr int kEvents = 5'000;
const QString kAccount = QStringLiteral("account");

QString sectionId(int i) { return QStringLiteral("section-%1").arg(i); }
SidebarItem list(int i) { return SidebarItem::document(QStringLiteral("list-%1").arg(i)); }

// The vector's size serves as the event counter, so the 30 section and 300 list additions count
// towards the 5,000. Sequence ids run from 1 to 5,000 without gaps.
std::vector<SidebarEvent> catchUp() {
    std::vector<SidebarEvent> events;
    std::int64_t sequence = 0;
    for (int s = 0; s < kSections; ++s) events.emplace_back(SidebarEvent::GroupAdded{sectionId(s), QStringLiteral("Section %1").arg(s)}, kAccount, ++sequence);
    std::vector<int> sectionOf(kLists);
    for (int l = 0; l < kLists; ++l) {
        // Deals the lists out in turn: list 31 starts in section 1, and each section starts with
        // 10 lists.
        sectionOf[l] = l % kSections;
        events.emplace_back(SidebarEvent::ItemAdded{Id::custom(sectionId(sectionOf[l])), list(l), std::nullopt}, kAccount, ++sequence);
    }
    std::mt19937 random(11);
    while (int(events.size()) < kEvents) {
        // Sizes 330, 340 and so on up to 4,990 give 467 section moves; the other 4,203 moves are
        // of lists.
        if (events.size() % 10 == 0) {
            const int s = std::uniform_int_distribution<int>(0, kSections - 1)(random);
            const int after = std::uniform_int_distribution<int>(0, kSections - 1)(random);
            std::optional<QString> anchor;
            // The anchor stays empty when both draws pick the same section, so no section is
            // anchored to itself.
            if (after != s) anchor = sectionId(after);
            events.emplace_back(SidebarEvent::GroupMoved{sectionId(s), anchor}, kAccount, ++sequence);
            continue;
        }
        const int l = std::uniform_int_distribution<int>(0, kLists - 1)(random);
        const int to = std::uniform_int_distribution<int>(0, kSections - 1)(random);
        events.emplace_back(SidebarEvent::ItemMoved{Id::custom(sectionId(sectionOf[l])), Id::custom(sectionId(to)), list(l), std::nullopt}, kAccount,
                            ++sequence);
        // Keeps the next move of this list naming the section it is really in as its source.
        sectionOf[l] = to;
    }
    return events;
}

void BM_HandlerOverTheRecord(benchmark::State& state) {
    const auto events = catchUp();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
        auto preferences = std::make_shared<SidebarSharedPreferences>(std::make_shared<StreamingPreferences>(store), std::make_shared<testing::RecordingErrorReportingService>());
        auto repository = std::make_shared<ZynSidebarRepository>(preferences);
        SidebarEventHandler handler(repository, std::make_shared<testing::RecordingErrorReportingService>());
        // The handler consumes events by move, so each iteration spends a copy and leaves the
        // shared list whole.
        auto copy = events;
        state.ResumeTiming();
        {
            // The inner braces end this scope before the clock is next paused, so work done on its
            // release is timed.
            const auto scope = preferences->streamingPreferences()->deferFlush();
            for (auto& event : copy) kit::runPostedUntilDone(handler.call(std::move(event)), 60'000);
        }
        benchmark::DoNotOptimize(repository->sequenceId());
    }
}

void BM_InMemoryWithOneWrite(benchmark::State& state) {
    const auto events = catchUp();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
        state.ResumeTiming();
        SidebarState record;
        for (const auto& event : events) {
            record.sidebarGroups = applySidebarEvent(record.sidebarGroups, event);
            // The dereference relies on catchUp giving every event a sequence id.
            record.sequenceId = *event.sequenceId();
        }
        store->setString(kSidebarPreferenceKey, kit::dumpJsonText(record.toJson()));
    }
}

// One iteration is a whole catch-up, so a reported 50 ms would mean 10 µs per event.
BENCHMARK(BM_HandlerOverTheRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InMemoryWithOneWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
