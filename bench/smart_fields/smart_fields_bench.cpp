// One iteration: a space typed at the end of one of 20 fixed 40-character task titles that end
// in due-date words, in a shown 600-wide smart title field with the due-date plugin, then a
// render into a QImage. The references of the same run: the key into a QLineEdit of that text and
// size with its render, and the recognizer alone on the same text. Goal: the field at most 1.3
// times their sum. Memory: the resident growth of 10,000 title controllers with the plugin beside
// 10,000 plain toolkit controllers of the same texts (goal: at most 1.5 times), each side built in
// a child process of its own. Pasting: 1 MiB of words over the whole text of the smart field.
#include "bench/support/process_memory.h"
#include "kit/async/fake_clock.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/nlp/date_time_recognizer.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillane;
using kit::editor::AttributedText;
using kit::editor::TextSelection;

// 40 characters each, ending in words the recognizer reads as a due date.
std::vector<QString> titles() {
    std::vector<QString> list;
    const char* endings[] = {"tomorrow", "next friday", "every monday", "at 5pm", "in 3 days", "next week", "tonight",
                             "on may 3", "every 2 weeks", "this weekend", "tomorrow at 9", "on the 15th", "daily",
                             "next month", "friday at noon", "in two weeks", "every weekday", "on monday", "at 17:30",
                             "end of month"};
    for (const char* ending : endings) {
        QString title = QString::fromLatin1(ending);
        const QString lead = QStringLiteral("Remember to call the office about it ");
        title = lead.left(40 - int(title.size())) + title;
        list.push_back(title);
    }
    return list;
}

void typeSpace(QWidget* target) {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(target, &space);
}

struct Window {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QImage image{600, 40, QImage::Format_ARGB32_Premultiplied};
    Window() {
        window.resize(600, 40);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }
};

// The smart title field with the due-date plugin, shown and focused in the window.
struct SmartTitleField {
    DueDateZynTextFieldPlugin plugin{DueDateMatchFinder(HourCycle::twentyFour, std::make_shared<DateTimeRecognizers>())};
    TokenizingAttributedTextEditingController controller{{"@", "#"}, {&plugin}};
    TokenizingZynTextField* field = nullptr;
    explicit SmartTitleField(Window& w) {
        TokenizingZynTextField::Props props;
        props.controller = &controller;
        props.textStyle = zyn::QuillaneThemeData().textTheme().textContent;
        field = new TokenizingZynTextField(std::move(props), &w.window);
        field->setGeometry(0, 0, 600, 40);
        w.window.show();
        field->field().setFocus();
    }
};

void BM_KeyIntoSmartTitleField(benchmark::State& state) {
    Window w;
    const auto list = titles();
    SmartTitleField smart(w);
    auto& controller = smart.controller;
    auto* field = smart.field;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString& title = list[i++ % list.size()];
        controller.setText(AttributedText(title));
        controller.setSelection(TextSelection::collapsed(int(title.size())));
        state.ResumeTiming();
        typeSpace(&field->field());
        field->render(&w.image);
    }
}
BENCHMARK(BM_KeyIntoSmartTitleField);

// 1 MiB of words ("call the plumber about the kitchen sink before friday", the recognizer's
// kind of words) pasted over the whole text of the smart title field with its due-date plugin
// (Ctrl+V, the plugin's reading of the text, a render), beside BM_PasteQLineEdit in fields_bench.
void BM_PasteIntoSmartTitleField(benchmark::State& state) {
    Window w;
    QString words;
    while (words.size() < (1 << 20)) words += QStringLiteral("call the plumber about the kitchen sink before friday ");
    words.truncate(1 << 20);
    QApplication::clipboard()->setText(words);
    SmartTitleField smart(w);
    auto& controller = smart.controller;
    auto* field = smart.field;
    for (auto _ : state) {
        controller.setSelection({0, controller.text().length()});
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(&field->field(), &paste);
        QCoreApplication::processEvents();
        field->render(&w.image);
    }
    state.counters["length"] = double(controller.text().length());
}
BENCHMARK(BM_PasteIntoSmartTitleField)->Unit(benchmark::kMillisecond);

void BM_KeyIntoQLineEdit(benchmark::State& state) {
    Window w;
    const auto list = titles();
    auto* edit = new QLineEdit(&w.window);
    edit->setFont(zyn::QuillaneThemeData().textTheme().textContent.toFont());
    edit->setFrame(false);
    edit->setGeometry(0, 0, 600, 40);
    w.window.show();
    edit->setFocus();
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(list[i++ % list.size()]);
        edit->end(false);
        state.ResumeTiming();
        typeSpace(edit);
        edit->render(&w.image);
    }
}
BENCHMARK(BM_KeyIntoQLineEdit);

void BM_RecognizerAlone(benchmark::State& state) {
    const auto list = titles();
    nlp::DateTimeOptions options;
    options.value = nlp::DateTimeOptions::TwentyFourHourClock;
    options.inclusiveEndPeriod = true;
    const nlp::DateTimeRecognizer recognizer(options);
    const QDateTime now = QDateTime::currentDateTime();
    std::size_t i = 0;
    for (auto _ : state) {
        const QString text = list[i++ % list.size()] + u' ';
        benchmark::DoNotOptimize(recognizer.recognizeDateTime(text.right(50), now));
    }
}
BENCHMARK(BM_RecognizerAlone);

// Builds one side in a child process and reports its resident growth.
template <class Build>
void residentGrowth(benchmark::State& state, Build build) {
    for (auto _ : state) {
        // The titles are made before the measure starts.
        auto list = std::make_shared<decltype(titles())>();
        const long grown = bench::residentGrowthInChild([list] { *list = titles(); }, [&build, list] { return build(*list); });
        if (grown < 0) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        state.counters["rss_kib"] = double(grown);
    }
}

constexpr int kControllers = 10000;

void BM_MemoryTitleControllers(benchmark::State& state) {
    residentGrowth(state, [](const std::vector<QString>& list) {
        // The fields of a window share its finder, as the list's rows do.
        auto finder = std::make_shared<const DueDateMatchFinder>(HourCycle::twentyFour, std::make_shared<DateTimeRecognizers>());
        struct Title {
            std::unique_ptr<DueDateZynTextFieldPlugin> plugin;
            std::unique_ptr<TokenizingAttributedTextEditingController> controller;
        };
        auto kept = std::make_shared<std::vector<Title>>();
        kept->reserve(kControllers);
        for (int i = 0; i < kControllers; ++i) {
            auto plugin = std::make_unique<DueDateZynTextFieldPlugin>(finder);
            auto controller = std::make_unique<TokenizingAttributedTextEditingController>(
                QStringList{"@", "#"}, std::vector<TokenizingZynTextFieldPlugin*>{plugin.get()}, AttributedText(list[i % list.size()]));
            kept->push_back({std::move(plugin), std::move(controller)});
        }
        return kept;
    });
}
BENCHMARK(BM_MemoryTitleControllers)->Iterations(1);

void BM_MemoryPlainControllers(benchmark::State& state) {
    residentGrowth(state, [](const std::vector<QString>& list) {
        auto kept = std::make_shared<std::vector<std::unique_ptr<kit::editor::AttributedTextEditingController>>>();
        kept->reserve(kControllers);
        for (int i = 0; i < kControllers; ++i)
            kept->push_back(std::make_unique<kit::editor::AttributedTextEditingController>(AttributedText(list[i % list.size()])));
        return kept;
    });
}
BENCHMARK(BM_MemoryPlainControllers)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
