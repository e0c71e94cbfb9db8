// Grouping 100,000 task item models into sections, each beside a plain form in the same run:
//   GroupByDueDate  GroupTasksByDueDateUseCase against std::stable_sort of the tasks by their
//                   normalised due instants (no due last) with a DueDateWindow per task and a
//                   std::unordered_map from window to section, both computing their keys inside
//                   the timed loop.
//   GroupByLabel    GroupTasksByLabelUseCase against a std::unordered_map from label to section
//                   and std::stable_sort of the sections by lower-cased name (no label last).
// Before timing, both sides must give the same sections. Both are timed in the thread's CPU
// time. Counters use_case_ms, plain_ms and ratio = use case / plain; the goal is a ratio of at
// most 1.5.
#include "ui/quillane/business_logic/task_lists/task_grouping.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/due_date_window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <random>
#include <unordered_map>

namespace {

using namespace quillane;

constexpr int kTasks = 100'000;
constexpr int kLabels = 40;
const QString kNoLabel = QStringLiteral("No label");

// A spread like a busy account's: a fifth without a due, the rest over two months either side of
// today, half of them date-only; up to three labels of forty (some in other cases, a rare
// repeat within one task).
std::vector<TaskItemModel> makeTasks() {
    std::mt19937 random(27);
    const zyn::LocalDate today = zyn::LocalDate::today();
    const std::int64_t now = zyn::UtcDateTime::now().microsecondsSinceEpoch();
    std::vector<TaskItemModel> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        TaskItemModel task;
        task.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        task.title = QStringLiteral("Task %1").arg(i);
        task.authorId = QStringLiteral("author");
        const int kind = int(random() % 5);
        if (kind == 1 || kind == 2) {
            task.due = TaskDue::date(today.addDays(int(random() % 121) - 60));
        } else if (kind >= 3) {
            const std::int64_t minutes = std::int64_t(random() % (121 * 24 * 60)) - 60 * 24 * 60;
            task.due = TaskDue::dateWithTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(now + minutes * 60'000'000));
        }
        const int labels = int(random() % 4);
        for (int l = 0; l < labels; ++l) {
            const int n = int(random() % kLabels);
            task.labels.push_back(n % 7 == 0 ? QStringLiteral("label %1").arg(n) : QStringLiteral("Label %1").arg(n));
        }
        if (labels == 3 && random() % 50 == 0) task.labels.push_back(task.labels.front());
        tasks.push_back(std::move(task));
    }
    return tasks;
}

const std::vector<TaskItemModel>& tasks() {
    static const std::vector<TaskItemModel> all = makeTasks();
    return all;
}

std::vector<SectionModel> plainByDueDate(const std::vector<TaskItemModel>& tasks) {
    static const std::array<const char*, 8> ids{"overdue", "today", "tomorrow", "thisWeek", "thisWeekend", "nextWeek", "later", "none"};
    struct Keyed {
        bool hasDue;
        std::int64_t at;
        DueDateWindow window;
        const QString* id;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tasks.size());
    for (const auto& task : tasks) {
        if (task.due) {
            keyed.push_back({true, task.due->normalizedDueTime().microsecondsSinceEpoch(), DueDateWindow::fromDate(task.due->asLocalDate()), &task.id});
        } else {
            keyed.push_back({false, 0, DueDateWindow(DueDateWindow::none), &task.id});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hasDue != b.hasDue) return a.hasDue;
        return a.hasDue && a.at < b.at;
    });
    std::unordered_map<int, std::size_t> sectionOf;
    std::vector<SectionModel> sections;
    for (const auto& entry : keyed) {
        auto [it, inserted] = sectionOf.try_emplace(entry.window.index(), sections.size());
        if (inserted) {
            sections.push_back({SectionId{QString::fromLatin1(ids[std::size_t(entry.window.index())])}, entry.window.localizedName(), {}});
        }
        sections[it->second].taskIds.push_back(*entry.id);
    }
    return sections;
}

std::vector<SectionModel> plainByLabel(const std::vector<TaskItemModel>& tasks) {
    std::unordered_map<QString, std::size_t> sectionOf;
    std::vector<SectionModel> sections;
    SectionModel noLabel{SectionId::noMatch, kNoLabel, {}};
    for (const auto& task : tasks) {
        if (task.labels.isEmpty()) noLabel.taskIds.push_back(task.id);
        for (qsizetype l = 0; l < task.labels.size(); ++l) {
            const QString& label = task.labels[l];
            if (std::find(task.labels.begin(), task.labels.begin() + l, label) != task.labels.begin() + l) continue;
            auto [it, inserted] = sectionOf.try_emplace(label, sections.size());
            if (inserted) sections.push_back({SectionId{label}, label, {}});
            sections[it->second].taskIds.push_back(task.id);
        }
    }
    std::vector<std::pair<QString, std::size_t>> order;
    order.reserve(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) order.emplace_back(sections[i].name->toLower(), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SectionModel> out;
    out.reserve(sections.size() + 1);
    for (const auto& [name, i] : order) out.push_back(std::move(sections[i]));
    if (!noLabel.taskIds.isEmpty()) out.push_back(std::move(noLabel));
    return out;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The thread's CPU time for `run`: on a machine shared with other work, the wall clock also
// counts the time this thread waited for its core.
double secondsOf(const std::function<void()>& run) {
    const double start = threadCpuSeconds();
    run();
    return threadCpuSeconds() - start;
}

// Times `useCase` (the iteration's time) and `plain` alternately on the same tasks.
template <class UseCase, class Plain>
void compare(benchmark::State& state, UseCase useCase, Plain plain) {
    const auto& all = tasks();
    const auto expected = plain(all);
    std::size_t placed = 0;
    for (const auto& section : expected) placed += std::size_t(section.taskIds.size());
    if (useCase(all) != expected || placed < std::size_t(kTasks) / 2) return state.SkipWithError("the two sides group differently");
    state.counters["sections"] = double(expected.size());
    double useCaseSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const double own = secondsOf([&] { benchmark::DoNotOptimize(useCase(all)); });
        state.SetIterationTime(own);
        useCaseSeconds += own;
        plainSeconds += secondsOf([&] { benchmark::DoNotOptimize(plain(all)); });
    }
    const double n = double(state.iterations());
    state.counters["use_case_ms"] = useCaseSeconds / n * 1e3;
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = useCaseSeconds / plainSeconds;
}

void BM_GroupByDueDate(benchmark::State& state) {
    compare(state, [](const std::vector<TaskItemModel>& all) { return GroupTasksByDueDateUseCase().call(all); }, plainByDueDate);
}
BENCHMARK(BM_GroupByDueDate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GroupByLabel(benchmark::State& state) {
    compare(state, [](const std::vector<TaskItemModel>& all) { return GroupTasksByLabelUseCase().call(all, kNoLabel); }, plainByLabel);
}
BENCHMARK(BM_GroupByLabel)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
