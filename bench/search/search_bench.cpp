// One iteration is one key of a cycle typed into the search field ten keys a second: "l", "a",
// "n" after "p", then three Backspaces back to "p" ("p" finds nearly every task, "plan" still
// thousands). Each key is timed from its press to the page rendered into an image (wall clock),
// then the rest of its 100 ms is spent in the event loop as a user's window spends it (the rows'
// animations, their ends, deferred layouts), and that work is counted with the key: the
// benchmark's time is the main thread's CPU over the whole 100 ms. A timer asking every
// millisecond measures the longest the event loop was away: the longest frame gap a user sees.
//
// Ours: the real search page (its task model, the found-task list, the found lists above it) over
// 10,000 tasks with titles of 3 to 12 everyday words and 100 lists, five of them found.
// Plain: a QLineEdit whose textEdited sets a QSortFilterProxyModel's case-insensitive filter over
// a QStandardItemModel of the same 10,000 titles, shown by a QListView with uniform row heights
// (its quick layout: with rows of their own heights it took 75 ms a key), rendered the same way.

#include "bench/support/editor_typing.h"
#include "kit/async/behavior_subject.h"
#include "ui/quillane/ui/search/document_search_results.h"
#include "ui/quillane/ui/search/document_search_view_model.h"
#include "ui/quillane/ui/search/search_page.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace quillane;

constexpr int kTasks = 10000;
constexpr int kLists = 100;
constexpr int kSlotMs = 100;
const QSize kWindow(800, 600);

void ensureWidgets() { quillane::bench::ensureWidgets("search_bench"); }

// Task titles as people write them: a verb and a few words, 3 to 12 of them.
std::vector<QString> titles(int count, unsigned seed) {
    static const QStringList words{"buy",  "milk",   "call",    "the",   "plumber", "about",  "kitchen", "sink",   "review",   "draft",
                                   "plan", "friday", "book",    "flights", "for",   "summer", "water",   "plants", "pay",      "rent",
                                   "send", "invoice", "clean",  "garage", "email",  "team",   "update",  "slides", "pick up", "parcel"};
    std::mt19937 random(seed);
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        QStringList title;
        const int n = 3 + int(random() % 10);
        for (int w = 0; w < n; ++w) title << words[int(random() % std::uint32_t(words.size()))];
        title[0][0] = title[0][0].toUpper();
        out.push_back(title.join(QLatin1Char(' ')));
    }
    return out;
}

// List names: a few words of what a list is about; one in twenty is a plan, so "p" to "plan" find
// a handful of lists above the tasks, as in a real account.
std::vector<QString> listNames() {
    static const QStringList words{"Work", "Home", "Books", "Movies", "Gifts", "Tech", "Music", "Errors"};
    std::vector<QString> out;
    for (int i = 0; i < kLists; ++i) {
        if (i % 20 == 0) out.push_back(QStringLiteral("Plans %1").arg(i / 20 + 2026));
        else out.push_back(words[i % words.size()] + QLatin1Char(' ') + words[(i / 8) % words.size()] + QStringLiteral(" %1").arg(i));
    }
    return out;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Key {
    int key;
    QString text;
};
const std::array<Key, 6> kCycle{Key{Qt::Key_L, "l"}, Key{Qt::Key_A, "a"}, Key{Qt::Key_N, "n"},
                                Key{Qt::Key_Backspace, ""}, Key{Qt::Key_Backspace, ""}, Key{Qt::Key_Backspace, ""}};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

// Runs the keys at ten a second: `type` delivers one, `frame` renders the window's next frame.
void pacedKeys(benchmark::State& state, QWidget* field, QWidget* shown, const std::function<void()>& check) {
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> keyToFrame;
    double longestGap = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        const Key& key = kCycle[at++ % kCycle.size()];
        QElapsedTimer slot;
        slot.start();
        const double cpu = threadCpuMs();
        quillane::bench::sendKey(field, key.key, key.text);
        QCoreApplication::processEvents();
        shown->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        const double firstFrame = double(slot.nsecsElapsed()) / 1e6;
        keyToFrame.push_back(firstFrame);
        longestGap = std::max(longestGap, firstFrame);
        // The rest of the key's 100 ms in the event loop, a probe timer asking every millisecond:
        // the longest wait between its calls is the window's longest stall.
        QEventLoop rest;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceProbe;
        sinceProbe.start();
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceProbe.nsecsElapsed()) / 1e6);
            sinceProbe.restart();
            if (slot.elapsed() >= kSlotMs) rest.quit();
        });
        probe.start(1);
        rest.exec();
        state.SetIterationTime((threadCpuMs() - cpu) / 1e3);
    }
    check();
    state.counters["key_to_frame_p50_ms"] = percentile(keyToFrame, 0.5);
    state.counters["key_to_frame_p95_ms"] = percentile(keyToFrame, 0.95);
    state.counters["longest_gap_ms"] = longestGap;
}

void BM_SearchPageKeys(benchmark::State& state) {
    ensureWidgets();
    const std::vector<QString> taskTitles = titles(kTasks, 7);
    const std::vector<QString> listTitles = listNames();
    std::vector<TaskItemModel> tasks;
    for (int i = 0; i < kTasks; ++i) {
        TaskItemModel task;
        task.id = QStringLiteral("t%1").arg(i);
        task.title = taskTitles[std::size_t(i)];
        tasks.push_back(std::move(task));
    }
    std::vector<ShareableDocumentModel> lists;
    DocumentSearchViewModel::Forest forest;
    for (int i = 0; i < kLists; ++i) {
        ShareableDocumentModel list;
        list.id = QStringLiteral("l%1").arg(i);
        list.title = listTitles[std::size_t(i)];
        forest.addNode(list.id);
        lists.push_back(std::move(list));
    }
    kit::BehaviorSubject<std::vector<TaskItemModel>> allTasks{tasks};
    kit::BehaviorSubject<std::vector<ShareableDocumentModel>> allLists{lists};
    kit::BehaviorSubject<DocumentSearchViewModel::Forest> listForest{forest};
    kit::BehaviorSubject<QSet<QString>> starred{QSet<QString>{}};
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    window.resize(kWindow);
    SearchPage::Services s;
    s.model.watchAllTasks = [&allTasks] { return allTasks.stream(); };
    s.makeDocumentSearch = [&] {
        DocumentSearchViewModel::Services d;
        d.watchAllShareableDocuments = [&allLists] { return allLists.stream(); };
        d.watchDocumentsForest = [&listForest] { return listForest.stream(); };
        d.watchStarredDocumentIds = [&starred] { return starred.stream(); };
        return std::make_shared<DocumentSearchViewModel>(std::move(d));
    };
    auto* page = new SearchPage(std::move(s), &window);
    page->setGeometry(QRect(QPoint(), kWindow));
    window.show();
    QWidget* field = &page->field()->field();
    quillane::bench::sendKey(field, Qt::Key_P, QStringLiteral("p"));
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::size_t taskRows = 0;
    pacedKeys(state, field, &window, [&] {
        taskRows = page->list()->rows().size();
        if (page->model().searchTerm() != QStringLiteral("p") || !page->model().hasTasks() || taskRows == 0)
            state.SkipWithError("the term or its found tasks were not as typed");
    });
    state.counters["task_rows_built"] = double(taskRows);
    delete page;
}
BENCHMARK(BM_SearchPageKeys)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_LineEditProxyListViewKeys(benchmark::State& state) {
    ensureWidgets();
    const std::vector<QString> taskTitles = titles(kTasks, 7);
    QStandardItemModel model;
    for (const QString& title : taskTitles) model.appendRow(new QStandardItem(title));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QWidget window;
    window.resize(kWindow);
    auto* column = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* view = new QListView(&window);
    view->setModel(&proxy);
    // Rows of one height: the list view's quick layout, so it stays quick with 10,000 rows.
    view->setUniformItemSizes(true);
    column->addWidget(edit);
    column->addWidget(view, 1);
    QObject::connect(edit, &QLineEdit::textEdited, &proxy, [&proxy](const QString& text) { proxy.setFilterFixedString(text); });
    window.show();
    quillane::bench::sendKey(edit, Qt::Key_P, QStringLiteral("p"));
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pacedKeys(state, edit, &window, [&] {
        if (edit->text() != QStringLiteral("p") || proxy.rowCount() == 0) state.SkipWithError("the filter was not as typed");
    });
    state.counters["found"] = double(proxy.rowCount());
}
BENCHMARK(BM_LineEditProxyListViewKeys)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
