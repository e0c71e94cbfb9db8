// The stand-in's box snapshot of an Inbox of `state.range(0)` tasks, seeded as the app adds them
// (each new task at the top, a tenth moved later, a twentieth removed): the fold of the box's
// events into its snapshot, beside reading the same events' JSON alone (the part of the fold that
// cannot be less than linear). The ratio stays the same from 10,000 to 100,000 tasks when the
// fold is linear in the box's size; a search of the whole list per event made it grow with it.
#include "devserver/testing/box_snapshots.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<devserver::StoredEvent> seededInbox(int tasks) {
    std::mt19937 random(82);
    std::vector<devserver::StoredEvent> events;
    quint32 sequence = 0;
    const auto add = [&](const quillane::boxes::Event& event) {
        devserver::StoredEvent stored;
        stored.payload = zyn::Proto3Json::writeText(event);
        events.push_back(std::move(stored));
    };
    const auto next = [&] {
        quillane::boxes::Event event;
        event.set_box_id("inbox");
        event.set_sequence_id(++sequence);
        return event;
    };
    const auto someTask = [&](int upTo) { return "task-" + std::to_string(random() % std::uint32_t(upTo + 1)); };
    for (int i = 0; i < tasks; ++i) {
        quillane::boxes::Event event = next();
        auto* added = event.mutable_task_added();
        added->set_task_uuid("task-" + std::to_string(i));
        added->set_reason_in_box("explicit_user_action");
        added->set_position(0);
        add(event);
        if (i % 10 == 9) {
            quillane::boxes::Event move = next();
            move.mutable_task_rearranged()->set_task_uuid(someTask(i));
            move.mutable_task_rearranged()->set_position(quint32(random() % std::uint32_t(i + 1)));
            add(move);
        }
        if (i % 20 == 19) {
            quillane::boxes::Event remove = next();
            remove.mutable_task_removed()->set_task_uuid(someTask(i));
            add(remove);
        }
    }
    return events;
}

void BM_BoxSnapshot(benchmark::State& state) {
    const std::vector<devserver::StoredEvent> events = seededInbox(int(state.range(0)));
    double foldSeconds = 0, readSeconds = 0;
    int tasks = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const quillane::boxes::Snapshot snapshot = devserver::testing::foldBox(events);
        foldSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tasks = snapshot.tasks_size();
        start = std::chrono::steady_clock::now();
        for (const auto& stored : events) {
            quillane::boxes::Event event;
            zyn::Proto3Json::mergeText(stored.payload, event, zyn::JsonReadMode::Lenient);
            benchmark::DoNotOptimize(event);
        }
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["fold_ms"] = foldSeconds / n * 1e3;
    state.counters["read_ms"] = readSeconds / n * 1e3;
    state.counters["ratio"] = readSeconds > 0 ? foldSeconds / readSeconds : 0;
    state.counters["tasks"] = tasks;
}
BENCHMARK(BM_BoxSnapshot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
