// The Inbox page over 10,000 tasks grouped by label in a 1200 × 800 offscreen window: the real
// InboxModel fed at its use-case seam (the inbox's tasks, the stored ordering option), its
// controller and the task list, beside a plain Qt form in the same run.
//   Retitle   one task retitled by a tasks event: the model regroups, the list hears of its
//             sections and lays out, the window is drawn; beside it the titles in a
//             QStandardItemModel behind a QSortFilterProxyModel sorted by a label role and a
//             QListView, one item's text set, the window drawn.
//   Open      the model, controller and list made over the tasks as they arrive, to the first
//             frame; beside the plain form made over them (model filled, sorted, shown).
// Both sides are timed in the thread's CPU time; counters ours_ms, plain_ms and ratio = ours /
// plain (goal ≤ 1.5).
// Memory: the program runs itself three more times (`--resident=values`, `=page`, `=plain`):
// the task values alone, the page over them, and the plain form over them, each printing its
// resident set. Per task beyond the values: (page - values) / 10,000 beside (plain - values) /
// 10,000, and their ratio (goal ≤ 2).
#include "bench/support/child_number.h"
#include "bench/support/process_memory.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/inbox/inbox_model.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>

namespace {

using namespace quillane;

constexpr int kTasks = 10'000;
const QSize kWindow(1200, 800);
constexpr int kLabelRole = Qt::UserRole + 1;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<TaskItemModel> makeTasks() {
    std::mt19937 random(66);
    static const QStringList words{"buy", "milk", "call", "the", "plumber", "about", "kitchen", "sink", "review", "draft",
                                   "before", "friday", "book", "flights", "for", "summer", "water", "plants", "pay", "rent"};
    static const QStringList labels{"home", "work", "errand", "health", "money", "family", "garden", "car"};
    std::vector<TaskItemModel> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        TaskItemModel t;
        t.id = QStringLiteral("task-%1").arg(i);
        t.authorId = QStringLiteral("alice");
        QStringList title;
        for (int w = 0; w < 6; ++w) title << words[int(random() % words.size())];
        t.title = title.join(QLatin1Char(' '));
        // Most tasks carry one label, some two, some none.
        const int count = std::array{0, 1, 1, 1, 2}[random() % 5];
        for (int l = 0; l < count; ++l) t.labels << labels[int(random() % labels.size())];
        t.labels.removeDuplicates();
        tasks.push_back(std::move(t));
    }
    return tasks;
}

// Our side: the Inbox's model grouped by label and its task list in a themed window; timers on a
// clock that never moves.
struct OurPage {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::vector<TaskItemModel>> inbox;
    kit::PublishSubject<OrderingOption> option;
    std::vector<TaskItemModel> tasks = makeTasks();
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<TaskListController> controller;
    TaskListView* view = nullptr;

    OurPage() {
        window.resize(kWindow);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        controller = TaskListController::create({&clock, nullptr, [n = 0]() mutable { return QStringLiteral("p%1").arg(++n); }});
        InboxModel::Services s;
        s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
        s.watchOrderingOption = [this] { return option.stream(); };
        s.accountId = [] { return QStringLiteral("alice"); };
        model = std::make_shared<InboxModel>(std::move(s));
        controller->setModel(model);
        model->initialize(controller);
        TaskListView::Props props;
        props.controller = controller;
        props.recognizers = std::make_shared<DateTimeRecognizers>();
        view = new TaskListView(std::move(props), &window);
        view->setGeometry(QRect(QPoint(0, 0), kWindow));
        option.add(OrderingOption::groupByLabel);
        inbox.add(tasks);
        window.show();
        QApplication::processEvents();
    }
    ~OurPage() {
        delete view;
        controller->dispose();
    }
};

// The plain side: the titles in a standard model, sorted by their first label through a proxy.
struct PlainPage {
    QWidget window;
    QStandardItemModel items;
    QSortFilterProxyModel sorted;
    QListView* view = nullptr;

    explicit PlainPage(const std::vector<TaskItemModel>& tasks) {
        window.resize(kWindow);
        items.setRowCount(int(tasks.size()));
        for (int i = 0; i < int(tasks.size()); ++i) {
            auto* item = new QStandardItem(tasks[std::size_t(i)].title);
            item->setData(tasks[std::size_t(i)].labels.value(0, QStringLiteral("~")), kLabelRole);
            items.setItem(i, item);
        }
        sorted.setSourceModel(&items);
        sorted.setSortRole(kLabelRole);
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        view = new QListView(&window);
        view->setUniformItemSizes(true);
        view->setModel(&sorted);
        view->setGeometry(QRect(QPoint(0, 0), kWindow));
        window.show();
        QApplication::processEvents();
    }
};

// One frame of the window into the image. What the change and the frame leave posted (the shown
// window's own repaint, a view's deferred layout) is done here too, so that it counts for the
// side that caused it instead of for the side timed next.
void draw(QWidget& window, QImage& image) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.render(&image);
    QCoreApplication::sendPostedEvents();
}

void BM_Retitle(benchmark::State& state) {
    OurPage ours;
    PlainPage plain(ours.tasks);
    QImage a(kWindow, QImage::Format_ARGB32_Premultiplied), b(kWindow, QImage::Format_ARGB32_Premultiplied);
    double oursMs = 0, plainMs = 0;
    int n = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("renamed %1").arg(++n);
        double start = threadCpuMs();
        ours.tasks[3].title = title;
        ours.inbox.add(ours.tasks);
        draw(ours.window, a);
        oursMs += threadCpuMs() - start;
        start = threadCpuMs();
        plain.items.item(3)->setText(title);
        draw(plain.window, b);
        plainMs += threadCpuMs() - start;
    }
    const double iterations = double(state.iterations());
    state.counters["ours_ms"] = oursMs / iterations;
    state.counters["plain_ms"] = plainMs / iterations;
    state.counters["ratio"] = plainMs > 0 ? oursMs / plainMs : 0;
    state.counters["sections"] = double(ours.model->getSections().size());
}

// Opening the page: the model, its controller and the task list made over the 10,000 tasks as
// they arrive, to the first frame drawn; beside the plain form made over the same tasks (its
// standard model filled, sorted and shown) to its first frame.
void BM_Open(benchmark::State& state) {
    const std::vector<TaskItemModel> tasks = makeTasks();
    QImage a(kWindow, QImage::Format_ARGB32_Premultiplied), b(kWindow, QImage::Format_ARGB32_Premultiplied);
    double oursMs = 0, plainMs = 0;
    for (auto _ : state) {
        double start = threadCpuMs();
        {
            OurPage ours;
            draw(ours.window, a);
            oursMs += threadCpuMs() - start;
            state.PauseTiming();
        }
        state.ResumeTiming();
        start = threadCpuMs();
        {
            PlainPage plain(tasks);
            draw(plain.window, b);
            plainMs += threadCpuMs() - start;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["ours_ms"] = oursMs / iterations;
    state.counters["plain_ms"] = plainMs / iterations;
    state.counters["ratio"] = plainMs > 0 ? oursMs / plainMs : 0;
}

int resident(const QString& side) {
    QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
    if (side == QLatin1String("values")) {
        const std::vector<TaskItemModel> tasks = makeTasks();
        std::printf("%.3f\n", bench::statusMib(getpid(), "VmRSS"));
        benchmark::DoNotOptimize(tasks.data());
    } else if (side == QLatin1String("page")) {
        OurPage ours;
        draw(ours.window, image);
        std::printf("%.3f\n", bench::statusMib(getpid(), "VmRSS"));
    } else {
        const std::vector<TaskItemModel> tasks = makeTasks();
        PlainPage plain(tasks);
        draw(plain.window, image);
        std::printf("%.3f\n", bench::statusMib(getpid(), "VmRSS"));
    }
    std::fflush(stdout);
    return 0;
}

double childRss(const QString& side) { return bench::numberPrintedByChild(QStringLiteral("--resident=") + side); }

void BM_Memory(benchmark::State& state) {
    double values = 0, page = 0, plain = 0;
    for (auto _ : state) {
        values = childRss(QStringLiteral("values"));
        page = childRss(QStringLiteral("page"));
        plain = childRss(QStringLiteral("plain"));
    }
    const double perPage = (page - values) * 1024 * 1024 / kTasks;
    const double perPlain = (plain - values) * 1024 * 1024 / kTasks;
    state.counters["page_bytes_per_task"] = perPage;
    state.counters["plain_bytes_per_task"] = perPlain;
    state.counters["ratio"] = values > 0 && perPlain > 0 ? perPage / perPlain : -1;
}

BENCHMARK(BM_Retitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--resident="))) return resident(arg.section(QLatin1Char('='), 1));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
