// One keystroke extending an "@" token over 10,000 users, each side in an offscreen 624-pixel
// window and drawn once into a QImage:
//   ours   the quick command's content (the tokenizing field, its token change, the content
//          controller asking QuickCommandViewModel::onSearchUsers, the result rows rebuilt);
//   plain  a QLineEdit whose textEdited filters the same names, normalised beforehand, with
//          QString::contains, keeps 20 and refills a QListWidget.
// Before each timed keystroke both fields are put back, untimed, to the token's first letter
// (the names' first letters in turn), so the timed key is the second letter of a live search. Both sides are
// timed in the thread's CPU time (the machine is shared); counters ours_ms, plain_ms and
// ratio = ours / plain. Goal: ratio ≤ 1.5.
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

namespace quillane {
namespace {

constexpr int kUsers = 10'000;
constexpr int kWidth = 624;

// Counts only the calling thread's time on the processor, so waiting and work on other threads are
// left out. For example, 2 s and 500,000 ns give 2000.5 ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The fixed seed gives the same people in every run, and both sides get this one list.
std::vector<User> makeUsers() {
    std::mt19937 random(68);
    static const QStringList first{"Ada", "Alan", "Grace", "Émile", "Zoë", "Noor", "Kofi", "Ingrid", "Mateo", "Yuki",
                                   "Björn", "Leïla", "Tomás", "Priya", "Olu", "Hana", "Ruth", "Sven", "Chloé", "Dmitri"};
    static const QStringList last{"Lovelace", "Turing", "Hopper", "Durand", "Okafor", "Müller", "Sato", "García",
                                  "Nakamura", "Ødegaard", "Brontë", "Khan", "Silva", "Novák", "Reyes", "Åberg"};
    std::vector<User> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
        User u;
        u.id = QStringLiteral("user-%1").arg(i);
        // Every third user has the index added to the first name, as in "Ada3". The rest draw on
        // 20 × 16 = 320 name pairs, so many full names repeat and only the id tells such users
        // apart.
        u.firstName = first[random() % first.size()] + (i % 3 ? QString() : QString::number(i));
        u.lastName = last[random() % last.size()];
        u.email = u.id + QStringLiteral("@example.test");
        users.push_back(std::move(u));
    }
    return users;
}

// sendEvent delivers at once, so the field's handlers have run by the time this returns. Letters
// use their upper-case code, which is Qt's key code for them: 'd' gives 68, Qt::Key_D.
void key(QWidget* target, QChar c) {
    const int code = c == QLatin1Char('@') ? int(Qt::Key_At) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
}

// Posted events, such as layout requests left by a key, are delivered before the render so that
// the picture shows their result. The new image is part of the cost on both sides alike.
void draw(QWidget& window, QImage& image) {
    QCoreApplication::sendPostedEvents();
    image = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image);
}

// Members are destroyed in reverse order, so the view and then the model go before the subjects
// whose streams they were given. The services capture `this`, so an object must stay where it was
// built.
struct Ours {
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QStringList> labels;
    std::shared_ptr<QuickCommandViewModel> model;
    std::unique_ptr<QuickCommandContentView> view;

    explicit Ours(const std::vector<User>& people) {
        QuickCommandViewModel::Services s;
        s.watchUsers = [this] { return users.stream(); };
        s.watchLabels = [this] { return labels.stream(); };
        s.accountId = [] { return QStringLiteral("user-0"); };
        model = std::make_shared<QuickCommandViewModel>(std::move(s));
        model->initialize();
        QuickCommandContentController::Host host;
        // Only the user search does real work: labels are reported absent, and creating a task or
        // dismissing does nothing.
        host.hasLabels = [] { return false; };
        host.searchLabels = [](const QString&, const QStringList&) { return QStringList(); };
        host.searchUsers = [m = model](const QString& term) { return m->onSearchUsers(term); };
        host.createTask = [](QString, std::optional<QString>, QStringList, std::optional<DueDate>, std::optional<ForegroundApp>, bool) {};
        host.dismiss = [] {};
        view = std::make_unique<QuickCommandContentView>(std::move(host), std::make_shared<DateTimeRecognizers>());
        zyn::QuillaneTheme::provide(view.get(), zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        view->show();
        // A publish subject keeps nothing for late listeners, so the people are sent only after
        // the model is initialized and the view exists.
        users.add(people);
        QCoreApplication::processEvents();
    }
    QWidget* input() const { return &view->field().field(); }
    // Empties the text and puts the caret at 0, then types "@" and the letter through key(), so
    // the token arises the way a user's typing makes it.
    void reset(QChar first) {
        view->textController().setText(kit::editor::AttributedText());
        view->textController().setSelection(kit::editor::TextSelection::collapsed(0));
        key(input(), QLatin1Char('@'));
        key(input(), first);
    }
};

struct Plain {
    QWidget window;
    QLineEdit* field = nullptr;
    QListWidget* list = nullptr;
    QStringList names;
    QStringList normalised;

    explicit Plain(const std::vector<User>& people) {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        list = new QListWidget(&window);
        column->addWidget(field);
        column->addWidget(list);
        for (const User& u : people) {
            const QString name = (u.firstName + QLatin1Char(' ') + u.lastName).trimmed();
            names << name;
            // Decomposing splits an accented letter into its base and a mark: "Zoë" becomes "zoe"
            // followed by a combining diaeresis, which a typed "zo" finds.
            normalised << name.normalized(QString::NormalizationForm_D).toCaseFolded();
        }
        // textEdited comes from typing and not from clear(), so a reset filters for its two keys
        // only. After "@" alone the term is empty, every name contains it, and the first 20 are
        // listed; "@ad" gives the term "ad". The scan stops at the 20th match.
        QObject::connect(field, &QLineEdit::textEdited, field, [this](const QString& text) {
            const int at = text.lastIndexOf(QLatin1Char('@'));
            const QString term = at < 0 ? QString() : text.mid(at + 1).toCaseFolded();
            list->clear();
            int kept = 0;
            for (int i = 0; i < normalised.size() && kept < 20; ++i) {
                if (normalised[i].contains(term)) {
                    list->addItem(names[i]);
                    ++kept;
                }
            }
        });
        window.resize(kWidth, 360);
        window.show();
    }
    void reset(QChar first) {
        field->clear();
        key(field, QLatin1Char('@'));
        key(field, first);
    }
};

void BM_TokenKeystroke(benchmark::State& state) {
    const std::vector<User> people = makeUsers();
    Ours ours(people);
    Plain plain(people);
    QImage a, b;
    // Two-letter starts of the names: every timed keystroke narrows a live search.
    static const QStringList starts{"ad", "al", "gr", "em", "zo", "no", "ko", "in", "ma", "yu",
                                    "bj", "le", "to", "pr", "ol", "ha", "ru", "sv", "ch", "dm"};
    double oursMs = 0, plainMs = 0;
    int n = 0;
    for (auto _ : state) {
        // Both letters come from the same entry, so round 0 types "a" then "d", and round 20
        // starts over with that pair.
        const QChar first = starts[n % starts.size()].at(0);
        const QChar second = starts[n % starts.size()].at(1);
        ++n;
        ours.reset(first);
        plain.reset(first);
        // Both windows are drawn before the clock is read, so work left over from the resets is
        // not charged to the timed key.
        draw(*ours.view, a);
        draw(plain.window, b);
        double start = threadCpuMs();
        key(ours.input(), second);
        draw(*ours.view, a);
        oursMs += threadCpuMs() - start;
        start = threadCpuMs();
        key(plain.field, second);
        draw(plain.window, b);
        plainMs += threadCpuMs() - start;
        // Checks that the key still led to a user search with results; otherwise the figures would
        // describe some other, cheaper state.
        if (ours.view->content().selectionType() != TokenSelectionType::user || ours.view->content().userResults().empty()) {
            state.SkipWithError("the keystroke left the person search");
            break;
        }
    }
    // `n` has counted each round begun, so these are means per keystroke. The benchmark's own time
    // also covers the resets and both sides together, so the comparison is read from the counters.
    state.counters["ours_ms"] = oursMs / n;
    state.counters["plain_ms"] = plainMs / n;
    // A ratio of -1 marks that no time was measured for the plain side; 3 ms against 2 ms gives
    // 1.5.
    state.counters["ratio"] = plainMs > 0 ? oursMs / plainMs : -1;
}

BENCHMARK(BM_TokenKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillane
