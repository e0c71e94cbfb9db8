// A task's conversation of 2,000 messages in its details page, as a user meets it: the program
// shows its windows on a private Xvfb screen (1600 × 1000) through the xcb platform, and every
// time is taken to the screen's next drawing (the X server's DAMAGE extension on the root window),
// whatever the window does in between; the CPU is the whole process's (every thread) over the
// slot a user's window spends on it.
//
//   BM_MessageArrives     the details of a task whose conversation holds 2,000 messages of 60
//                         days (texts of 20 to 300 characters, a third the signed-in person's),
//                         read down to its end (each text's links and mentions styled, as the
//                         app shows them). One iteration: the messages' watch answers the
//                         list with one more message of another person (as the helper's watch
//                         answers when another device's message has synced), timed to the frame
//                         that shows it, then 300 ms of the event loop; the CPU of the slot.
//                         Reference in the same run, in a window of the same size beside it: a
//                         QListView over a QStandardItemModel of the same 2,000 texts (word
//                         wrap, rows of their own heights), scrolled to its end, one row appended
//                         and scrolled to, timed and counted the same way.
//   BM_ThreadOpens        the details page made as the route makes it, its watches answering at
//                         once with the task and its 2,000 messages, to its first frame on the
//                         screen; reference: the QListView's window made, filled and shown, to
//                         its first frame.
//   BM_TypeUnderThread    the details of the same thread read down to its end, the keyboard in
//                         the message box: 20 letters typed as XTEST keys, each timed to the
//                         next frame, CPU per key over 100 ms; reference: a QLineEdit in the
//                         window beside the QListView, the same keys.
//
// The ratios are counters (arrival_x, open_x, key_x); figures and their runs in bench/README.md.
#include "bench/support/screen_frames.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/random.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/curves.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/quillane/ui/message/view/message_input_field.h"
#include "ui/quillane/ui/message/view/messages_section.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <xcb/xproto.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quillane;

constexpr int kMessages = 2000;
constexpr int kDays = 60;
constexpr int kArrivalSlotMs = 300;
constexpr int kKeySlotMs = 100;
constexpr int kFrameBoundMs = 10000;
const QSize kWindow(780, 960);

QString g_display;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(0.95 * double(v.size() - 1) + 0.5))];
}

// Runs the event loop for `ms`.
void spend(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen's drawings, waited for in this program's own event loop (the windows timed are its
// own: they draw only while it runs).
class Frames {
public:
    Frames() : screen_(g_display) {
        if (!screen_.ready()) return;
        notifier_ = std::make_unique<QSocketNotifier>(screen_.fileDescriptor(), QSocketNotifier::Read);
    }
    bool ready() const { return screen_.ready(); }
    void settle() {
        QCoreApplication::processEvents();
        screen_.settle();
    }
    // Runs `act`, then the event loop until the screen's next drawing: its milliseconds, none
    // within the bound.
    std::optional<double> toNextFrame(const std::function<void()>& act) {
        settle();
        QElapsedTimer clock;
        clock.start();
        act();
        bool timedOut = false;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&timedOut] { timedOut = true; });
        bound.start(kFrameBoundMs);
        while (!timedOut) {
            if (!screen_.drawnSinceLastCall().empty()) return double(clock.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return std::nullopt;
    }
    bench::ScreenFrames& screen() { return screen_; }

private:
    bench::ScreenFrames screen_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The conversation: 2,000 messages over 60 days, a third of them the signed-in person's, texts of
// everyday words, 20 to 300 characters, some with a link or a mention; from a fixed seed.
std::vector<ChatMessage> thread(int count) {
    static const QStringList words{"the",  "plan",  "for",   "friday", "looks", "good", "can",   "you", "check", "draft", "before",
                                   "we",   "send",  "it",    "to",     "the",   "team", "call",  "me",  "after", "lunch", "budget",
                                   "ship", "notes", "agree", "later",  "thanks", "sure", "review", "kitchen", "flights", "book"};
    kit::SeededRandom random(23);
    std::vector<ChatMessage> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ChatMessage m;
        m.id = QStringLiteral("m%1").arg(i, 5, 10, QLatin1Char('0'));
        const int length = 20 + int(random.nextInt(281));
        QString text;
        while (text.size() < length) text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[int(random.nextInt(int(words.size())))];
        // Every tenth with a link, every fifteenth mentioning Anna.
        if (i % 10 == 0) text += QStringLiteral(" see https://example.com/trip/plan");
        if (i % 15 == 0) text.prepend(QStringLiteral("@[user:anna] "));
        m.message = text;
        m.isAuthorCurrentUser = i % 3 == 0;
        m.displayName = m.isAuthorCurrentUser ? QStringLiteral("Me Myself") : (i % 3 == 1 ? QStringLiteral("Anna Smith") : QStringLiteral("Bob Lee"));
        m.authorId = m.isAuthorCurrentUser ? QStringLiteral("me") : (i % 3 == 1 ? QStringLiteral("anna") : QStringLiteral("bob"));
        m.read = true;
        const int day = i * kDays / std::max(1, count);
        m.createdAt = zyn::UtcDateTime(2026, 10, 1, 8, 0).addDays(day).add(std::chrono::minutes(i % 600));
        out.push_back(std::move(m));
    }
    return out;
}

ChatMessage arrival(int n) {
    ChatMessage m;
    m.id = QStringLiteral("n%1").arg(n, 5, 10, QLatin1Char('0'));
    m.message = QStringLiteral("Another device wrote this, number %1: the flights are booked for friday").arg(n);
    m.displayName = QStringLiteral("Anna Smith");
    m.authorId = QStringLiteral("anna");
    m.createdAt = zyn::UtcDateTime(2026, 12, 1, 9, 0).add(std::chrono::minutes(n));
    return m;
}

// The details page of one task over the thread, in a window of its own at the screen's left.
struct Details {
    kit::BehaviorSubject<std::optional<TaskItemModel>> task{std::optional<TaskItemModel>(TaskItemModel{.id = "t1", .title = "Plan the trip"})};
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}, User{.id = "anna", .firstName = "Anna"}}};
    kit::BehaviorSubject<std::vector<ChatMessage>> messages;
    QWidget window;
    TaskDetailsPage* page = nullptr;

    explicit Details(std::vector<ChatMessage> thread) : messages(std::move(thread)) {
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.setGeometry(QRect(QPoint(0, 0), kWindow));
    }
    // As the route makes it: the watches answer at once.
    void open() {
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        watches.watchMessages = [this](QString) { return messages.stream(); };
        watches.accountId = [] { return QStringLiteral("me"); };
        watches.sendMessage = [](QString, QString, std::optional<QStringList>) -> QCoro::Task<> { co_return; };
        watches.markAllMessagesRead = [](QString) -> QCoro::Task<> { co_return; };
        TaskDetailsPage::Services s;
        s.taskId = QStringLiteral("t1");
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        // Each text's links and mentions styled, as the app's wiring makes it.
        static const auto patterns = std::make_shared<const AutoStyleTextPatterns>();
        s.messages.makeTextViewModel = [this] { return std::make_shared<AutoStyleTextViewModel>([this] { return users.stream(); }, patterns); };
        page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(QRect(QPoint(), kWindow));
        window.show();
    }
    void toEnd() {
        page->scrollView()->layoutNow();
        page->scrollView()->animateTo(page->scrollView()->viewport().maxScrollExtent(), 0, kit::Curve{});
        page->scrollView()->layoutNow();
    }
    bool atEnd() const {
        const auto& v = page->scrollView()->viewport();
        return v.maxScrollExtent() > 0 && v.pixels() >= v.maxScrollExtent() - 0.5;
    }
};

// The plain Qt conversation: a QListView of the same texts, at the screen's right.
struct PlainThread {
    QWidget window;
    QStandardItemModel model;
    QListView* view = nullptr;
    QLineEdit* field = nullptr;

    explicit PlainThread(const std::vector<ChatMessage>& thread) {
        window.setGeometry(QRect(QPoint(kWindow.width() + 20, 0), kWindow));
        auto* column = new QVBoxLayout(&window);
        view = new QListView(&window);
        view->setWordWrap(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        field = new QLineEdit(&window);
        column->addWidget(view);
        column->addWidget(field);
        for (const ChatMessage& m : thread) model.appendRow(new QStandardItem(m.displayName + QStringLiteral(": ") + m.message));
        view->setModel(&model);
        window.show();
    }
    void append(const ChatMessage& m) {
        model.appendRow(new QStandardItem(m.displayName + QStringLiteral(": ") + m.message));
        view->scrollToBottom();
    }
};

// An exposed window's first frames drawn, then the screen quiet.
void shownAndQuiet(Frames& frames) {
    spend(1500);
    frames.settle();
}

// The counters of ours beside the plain widget's: `<what>_ms` (and `<what>_p95_ms`), `cpu_ms`, the
// same after `<plain>_`, the ratio of the medians as `ratio`, and with `cpuRatio` the CPU's as cpu_x.
void countBeside(benchmark::State& state, const std::string& what, const std::string& plain, const std::string& ratio,
                 const std::vector<double>& ours, const std::vector<double>& oursCpu, const std::vector<double>& reference,
                 const std::vector<double>& referenceCpu, bool p95s, bool cpuRatio) {
    state.counters[what + "_ms"] = median(ours);
    if (p95s) state.counters[what + "_p95_ms"] = p95(ours);
    state.counters["cpu_ms"] = median(oursCpu);
    state.counters[plain + "_" + what + "_ms"] = median(reference);
    if (p95s) state.counters[plain + "_" + what + "_p95_ms"] = p95(reference);
    state.counters[plain + "_cpu_ms"] = median(referenceCpu);
    state.counters[ratio] = median(ours) / std::max(0.001, median(reference));
    if (cpuRatio) state.counters["cpu_x"] = median(oursCpu) / std::max(0.001, median(referenceCpu));
}

void BM_MessageArrives(benchmark::State& state) {
    Frames frames;
    if (!frames.ready()) {
        state.SkipWithError("no DAMAGE/XTEST on the screen");
        return;
    }
    std::vector<ChatMessage> shown = thread(kMessages);
    Details details(shown);
    details.open();
    PlainThread plain(shown);
    shownAndQuiet(frames);
    details.toEnd();
    plain.view->scrollToBottom();
    shownAndQuiet(frames);
    std::vector<double> ours, oursCpu, reference, referenceCpu;
    int n = 0;
    bool followed = true;
    for (auto _ : state) {
        shown.push_back(arrival(n));
        double before = cpuMs();
        const auto frame = frames.toNextFrame([&] { details.messages.add(shown); });
        spend(kArrivalSlotMs - int(frame.value_or(0)));
        const double cpu = cpuMs() - before;
        followed = followed && details.atEnd() && details.page->messages()->bubbleOf(shown.back().id);
        before = cpuMs();
        const auto plainFrame = frames.toNextFrame([&] { plain.append(shown.back()); });
        spend(kArrivalSlotMs - int(plainFrame.value_or(0)));
        const double plainCpu = cpuMs() - before;
        if (!frame || !plainFrame) {
            state.SkipWithError("an arrival drew no frame");
            return;
        }
        ours.push_back(*frame);
        oursCpu.push_back(cpu);
        reference.push_back(*plainFrame);
        referenceCpu.push_back(plainCpu);
        state.SetIterationTime(*frame / 1000);
        ++n;
    }
    if (!followed) state.SkipWithError("the page did not follow the newest message");
    countBeside(state, "frame", "qlistview", "arrival_x", ours, oursCpu, reference, referenceCpu, true, true);
}
BENCHMARK(BM_MessageArrives)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThreadOpens(benchmark::State& state) {
    Frames frames;
    if (!frames.ready()) {
        state.SkipWithError("no DAMAGE/XTEST on the screen");
        return;
    }
    const std::vector<ChatMessage> shown = thread(kMessages);
    std::vector<double> ours, oursCpu, reference, referenceCpu;
    for (auto _ : state) {
        std::unique_ptr<Details> details;
        double before = cpuMs();
        const auto frame = frames.toNextFrame([&] {
            details = std::make_unique<Details>(shown);
            details->open();
        });
        const double cpu = cpuMs() - before;
        const bool all = details->page->messages()->bubbleOf(shown.back().id) != nullptr;
        details.reset();
        shownAndQuiet(frames);
        std::unique_ptr<PlainThread> plain;
        before = cpuMs();
        const auto plainFrame = frames.toNextFrame([&] { plain = std::make_unique<PlainThread>(shown); });
        const double plainCpu = cpuMs() - before;
        plain.reset();
        shownAndQuiet(frames);
        if (!frame || !plainFrame || !all) {
            state.SkipWithError("an open drew no frame, or the thread is not all there");
            return;
        }
        ours.push_back(*frame);
        oursCpu.push_back(cpu);
        reference.push_back(*plainFrame);
        referenceCpu.push_back(plainCpu);
        state.SetIterationTime(*frame / 1000);
    }
    countBeside(state, "frame", "qlistview", "open_x", ours, oursCpu, reference, referenceCpu, false, false);
}
BENCHMARK(BM_ThreadOpens)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Moves the pointer over `widget` and clicks it there (XTEST), so that its window is the one
// under the pointer and the keyboard's.
void clickOn(Frames& frames, QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    frames.screen().pointerAt(at.x(), at.y());
    frames.screen().click(1);
    spend(300);
}

void BM_TypeUnderThread(benchmark::State& state) {
    Frames frames;
    if (!frames.ready()) {
        state.SkipWithError("no DAMAGE/XTEST on the screen");
        return;
    }
    const std::vector<ChatMessage> shown = thread(kMessages);
    Details details(shown);
    details.open();
    PlainThread plain(shown);
    shownAndQuiet(frames);
    details.toEnd();
    plain.view->scrollToBottom();
    shownAndQuiet(frames);
    const std::uint8_t letter = frames.screen().keycodeOf('a');
    if (!letter) {
        state.SkipWithError("no key for \"a\"");
        return;
    }
    std::vector<double> ours, oursCpu, reference, referenceCpu;
    for (auto _ : state) {
        ours.clear();
        oursCpu.clear();
        reference.clear();
        referenceCpu.clear();
        // 20 keys into the field the click gave the keyboard, each timed to its frame, its slot's CPU.
        const auto typeInto = [&](QWidget* field, const std::function<bool()>& focused, std::vector<double>& frameMs, std::vector<double>& cpu) {
            clickOn(frames, field);
            if (!focused()) return false;
            for (int k = 0; k < 20; ++k) {
                const double before = cpuMs();
                const auto frame = frames.toNextFrame([&] { frames.screen().press(letter); });
                spend(kKeySlotMs - int(frame.value_or(0)));
                if (!frame) return false;
                frameMs.push_back(*frame);
                cpu.push_back(cpuMs() - before);
            }
            return true;
        };
        if (!typeInto(&details.page->messageInput()->editor(), [&] { return details.page->messageInput()->hasInputFocus(); }, ours, oursCpu)) {
            state.SkipWithError("the message box took no keyboard, or a key drew no frame");
            return;
        }
        if (!typeInto(plain.field, [&] { return plain.field->hasFocus(); }, reference, referenceCpu)) {
            state.SkipWithError("the QLineEdit took no keyboard, or a key drew no frame");
            return;
        }
        state.SetIterationTime(median(ours) / 1000);
    }
    if (details.page->messageInput()->text().size() < 20) state.SkipWithError("the box did not take the keys");
    countBeside(state, "key", "qlineedit", "key_x", ours, oursCpu, reference, referenceCpu, true, false);
}
BENCHMARK(BM_TypeUnderThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An X server of this program's own: its display, once it said it listens.
pid_t startScreen() {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        const std::string fd = std::to_string(pipe[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1000x24", nullptr);
        ::_exit(127);
    }
    ::close(pipe[1]);
    char number[16] = {};
    std::size_t at = 0;
    while (at + 1 < sizeof number && ::read(pipe[0], number + at, 1) == 1 && number[at] != '\n') ++at;
    number[at] = 0;
    ::close(pipe[0]);
    if (at == 0) return -1;
    g_display = QStringLiteral(":") + QString::fromLatin1(number);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t screen = startScreen();
    if (screen <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", g_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ::kill(screen, SIGTERM);
    ::waitpid(screen, &status, 0);
    return 0;
}
