// A 10,000-task Inbox in an 800 × 600 offscreen window, each side beside a plain Qt form of the
// same rows in the same run:
//   Scroll        the list moved 40 px, the posted events handled, the window drawn into a QImage;
//                 beside it a QListView whose delegate paints the same rows (round checkbox,
//                 title, and on a second line the due chip on every second task and the labels
//                 chip on every third).
//   TitleChange   one shown task's title changed through the list's controller (its local copy,
//                 the row told), the window drawn; beside it setData on the QListView's model.
//   Typing        one character typed into the open new-task row (the smart title field with its
//                 due-date recognition), the window drawn; beside it a QLineEdit.
// Titles are one to three lines' worth of words; both sides wrap them onto up to three lines. Both
// sides are timed in the thread's CPU time (the machine is shared); counters ours_ms, plain_ms
// and ratio = ours / plain. Goals: Scroll ≤ 1.5, TitleChange and Typing ≤ 2.
// Memory: the program runs itself twice more (`--scroll-through=list` and `=plain`), each child
// building its side, scrolling it from top to bottom and printing its resident set; the Memory
// benchmark reports both and their ratio (goal ≤ 2). A child that does not answer within two
// minutes is killed and reported as -1.
#include "bench/support/child_number.h"
#include "bench/support/inbox_of_tasks.h"
#include "bench/support/process_memory.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/task_list/view/new_task_row.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace quillane;

const QSize kWindow(800, 600);

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The plain side: a list model and a delegate painting what a task row shows.
class PlainTasks final : public QAbstractListModel {
public:
    std::vector<TaskItemModel> tasks = bench::makeInboxTasks();
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(tasks.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) return tasks[std::size_t(index.row())].title;
        return {};
    }
    // Each title's wrapped line count once worked out (-1: not yet), as a plain list would keep it.
    mutable std::vector<int> titleLines = std::vector<int>(tasks.size(), -1);
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        tasks[std::size_t(index.row())].title = value.toString();
        titleLines[std::size_t(index.row())] = -1;
        emit dataChanged(index, index);
        return true;
    }
};

class PlainRowDelegate final : public QStyledItemDelegate {
public:
    explicit PlainRowDelegate(const PlainTasks& tasks) : tasks_(tasks) {}
    // A task with a due or labels has a second line under its title showing them; a long title
    // wraps onto up to three lines.
    static constexpr int kTitleRoom = 800 - 50 - 34 - 68;
    int titleLines(const QFontMetrics& metrics, int row) const {
        int& lines = tasks_.titleLines[std::size_t(row)];
        if (lines > 0) return lines;
        const QString& title = tasks_.tasks[std::size_t(row)].title;
        if (metrics.horizontalAdvance(title) + 2 <= kTitleRoom) return lines = 1;
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, kTitleRoom, 10000), Qt::TextWordWrap, title);
        return lines = std::clamp((wrapped.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing(), 1, 3);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TaskItemModel& task = tasks_.tasks[std::size_t(index.row())];
        const QFontMetrics metrics(option.font);
        const int extra = (titleLines(metrics, index.row()) - 1) * metrics.lineSpacing();
        return QSize(kWindow.width(), (task.due || !task.labels.isEmpty() ? 58 : 40) + extra);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TaskItemModel& task = tasks_.tasks[std::size_t(index.row())];
        const QRect r = option.rect;
        const QRect first(r.left(), r.top(), r.width(), 40);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0x9a, 0x9a, 0xa8), 1.5));
        painter->drawEllipse(QRectF(r.left() + 20.75, first.center().y() - 8.25, 16.5, 16.5));
        const QFontMetrics metrics(option.font);
        const int lines = titleLines(metrics, index.row());
        painter->setPen(option.palette.color(QPalette::Text));
        if (lines == 1) {
            painter->drawText(QRect(r.left() + 50, first.top(), kTitleRoom, first.height()), Qt::AlignVCenter, task.title);
        } else {
            const int step = metrics.lineSpacing();
            painter->drawText(QRect(r.left() + 50, first.top() + (40 - step) / 2, kTitleRoom, lines * step), Qt::TextWordWrap, task.title);
        }
        // The second line: a 12-point icon and the text of each chip.
        const QRect line(r.left() + 48, r.top() + 32 + (lines - 1) * metrics.lineSpacing(), r.width() - 90, 22);
        int x = line.left();
        const auto chip = [&](const QString& text) {
            const int w = metrics.horizontalAdvance(text);
            painter->drawRoundedRect(QRectF(x + 6, line.center().y() - 6, 12, 12), 3, 3);
            painter->drawText(QRect(x + 22, line.top(), w, line.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += w + 28 + 8;
        };
        if (task.due) chip(QStringLiteral("Mar 05"));
        if (!task.labels.isEmpty()) chip(task.labels.join(QStringLiteral(", ")));
        painter->restore();
    }

private:
    const PlainTasks& tasks_;
};

struct PlainList {
    QWidget window;
    PlainTasks model;
    PlainRowDelegate delegate{model};
    QListView* view = nullptr;
    QLineEdit* field = nullptr;

    PlainList() {
        window.resize(kWindow);
        view = new QListView(&window);
        // The rows have one line or two.
        view->setUniformItemSizes(false);
        view->setModel(&model);
        view->setItemDelegate(&delegate);
        view->setGeometry(0, 44, kWindow.width(), kWindow.height() - 44);
        field = new QLineEdit(&window);
        field->setGeometry(20, 4, kWindow.width() - 40, 36);
        window.show();
        QApplication::processEvents();
    }
};

// A frame: what the event loop would handle before painting (posted events, deferred
// deletions), then the window drawn.
void draw(QWidget& window, QImage& image) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.render(&image);
}

void scrollBy(QScrollBar* bar, int pixels) {
    const int next = bar->value() + pixels;
    bar->setValue(next > bar->maximum() ? 0 : next);
}

template <class Ours, class Plain>
void compare(benchmark::State& state, Ours ours, Plain plain) {
    double oursMs = 0, plainMs = 0;
    for (auto _ : state) {
        double start = threadCpuMs();
        ours();
        oursMs += threadCpuMs() - start;
        start = threadCpuMs();
        plain();
        plainMs += threadCpuMs() - start;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = plainMs > 0 ? oursMs / plainMs : 0;
}

void BM_Scroll(benchmark::State& state) {
    bench::InboxListWindow ours(kWindow);
    PlainList plain;
    QImage a(kWindow, QImage::Format_ARGB32_Premultiplied), b(kWindow, QImage::Format_ARGB32_Premultiplied);
    compare(
        state,
        [&] {
            scrollBy(ours.view->verticalScrollBar(), 40);
            draw(ours.window, a);
        },
        [&] {
            scrollBy(plain.view->verticalScrollBar(), 40);
            draw(plain.window, b);
        });
}

void BM_TitleChange(benchmark::State& state) {
    bench::InboxListWindow ours(kWindow);
    PlainList plain;
    QImage a(kWindow, QImage::Format_ARGB32_Premultiplied), b(kWindow, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    compare(
        state,
        [&] {
            ours.controller->setTitle(QStringLiteral("task-3"), QStringLiteral("renamed %1").arg(++n));
            draw(ours.window, a);
        },
        [&] {
            plain.model.setData(plain.model.index(3), QStringLiteral("renamed %1").arg(n), Qt::EditRole);
            draw(plain.window, b);
        });
}

void typeInto(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &release);
}

void BM_Typing(benchmark::State& state) {
    bench::InboxListWindow ours(kWindow);
    PlainList plain;
    QImage a(kWindow, QImage::Format_ARGB32_Premultiplied), b(kWindow, QImage::Format_ARGB32_Premultiplied);
    ours.view->newTaskRow()->startEditing();
    QApplication::processEvents();
    QWidget* input = QApplication::focusWidget();
    if (!input) {
        state.SkipWithError("the new-task row took no keyboard");
        return;
    }
    int typed = 0;
    compare(
        state,
        [&] {
            // A fresh title every 40 characters, outside the timing's interest but inside it alike.
            if (++typed % 40 == 0) ours.view->newTaskRow()->clear();
            typeInto(input);
            draw(ours.window, a);
        },
        [&] {
            if (typed % 40 == 0) plain.field->clear();
            typeInto(plain.field);
            draw(plain.window, b);
        });
}

// One side built, scrolled from top to bottom a window at a time, its resident set printed.
int scrollThrough(const QString& side) {
    QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
    auto run = [&](QWidget& window, QScrollBar* bar) {
        for (bar->setValue(0);; bar->setValue(bar->value() + kWindow.height())) {
            draw(window, image);
            if (bar->value() >= bar->maximum()) break;
        }
    };
    if (side == QLatin1String("list")) {
        bench::InboxListWindow ours(kWindow);
        run(ours.window, ours.view->verticalScrollBar());
        std::printf("%.1f\n", bench::statusMib(getpid(), "VmRSS"));
    } else {
        PlainList plain;
        run(plain.window, plain.view->verticalScrollBar());
        std::printf("%.1f\n", bench::statusMib(getpid(), "VmRSS"));
    }
    std::fflush(stdout);
    return 0;
}

double childRss(const QString& side) { return bench::numberPrintedByChild(QStringLiteral("--scroll-through=") + side); }

void BM_Memory(benchmark::State& state) {
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours = childRss(QStringLiteral("list"));
        plain = childRss(QStringLiteral("plain"));
    }
    state.counters["ours_mib"] = ours;
    state.counters["plain_mib"] = plain;
    state.counters["ratio"] = plain > 0 && ours > 0 ? ours / plain : -1;
}

BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Typing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--scroll-through="))) return scrollThrough(arg.section(QLatin1Char('='), 1));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
