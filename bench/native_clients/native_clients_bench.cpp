// A 1 MiB HTML item through the clipboard client, the native-extension stand-in and QClipboard,
// written and read back, beside the same text's trip without channels (QString -> UTF-8 ->
// QClipboard -> UTF-8 -> QString). And a window's menu bar of 300 items, one title changed and
// updated in place beside the same bar built fresh, each timed until the in-process window shell
// has applied it (its reply came back). Runs on an X server: `xvfb-run -a native_clients_bench`.

#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"

#include "host/panecraft/shell/context.h"

#include "ui/panecraft/menu.h"
#include "ui/panecraft/window_manager.h"
#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <benchmark/benchmark.h>

namespace {

// The paragraph is 40 characters, so 26,215 repeats reach 1,048,600 and the cut takes off 24; the
// text ends inside the last paragraph, after "<b>numbe". Every character is ASCII, so its UTF-8
// form is exactly 1,048,576 bytes.
QString megabyteOfHtml() {
    QString html;
    html.reserve(1 << 20);
    while (html.size() < (1 << 20)) html += QStringLiteral("<p>Task <b>number</b> with some text</p>");
    html.truncate(1 << 20);
    return html;
}

void BM_SystemClipboardHtmlTrip(benchmark::State& state) {
    // The engine and both plugins are set up before the loop, so their start is not part of the
    // timed trip.
    kit::EngineInstance engine;
    auto engineContext = engine.registrarForPlugin("engine_context");
    quillane::plugins::EngineContextPlugin::registerWithRegistrar(engineContext);
    auto extensions = engine.registrarForPlugin("zyn_native_extensions");
    quillane::plugins::ZynNativeExtensionsPlugin::registerWithRegistrar(extensions);
    engine.launch();
    const QString html = megabyteOfHtml();
    for (auto _ : state) {
        auto item = std::make_shared<zyn::DataWriterItem>();
        item->add(zyn::Formats::htmlText()(html));
        // The write is finished before the read begins, because the length check below cannot tell
        // this round's HTML from the previous round's.
        kit::runPostedUntilDone(zyn::writeItemsToClipboard(engine, {item}));
        auto reader = kit::runPostedUntilDone(zyn::SystemClipboard::of(engine).read());
        const auto read = kit::runPostedUntilDone(reader->readValue(zyn::Formats::htmlText()));
        // An empty result is tested first, so the size is taken only from a value that is there.
        if (!read || read->size() != html.size()) state.SkipWithError("the HTML did not come back");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_SystemClipboardHtmlTrip)->Unit(benchmark::kMillisecond);

void BM_QClipboardHtmlTrip(benchmark::State& state) {
    const QString html = megabyteOfHtml();
    for (auto _ : state) {
        auto* mime = new QMimeData();
        mime->setData(QStringLiteral("text/html"), html.toUtf8());
        // The clipboard takes ownership of the mime data, which is why a new object is made each
        // round and never deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        const QString read = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/html")));
        if (read.size() != html.size()) state.SkipWithError("the HTML did not come back");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_QClipboardHtmlTrip)->Unit(benchmark::kMillisecond);

// A window shell with one window whose engine has run the window-shell client's handshake.
class OneShellWindow {
public:
    // Creating the window brings the engine to the entrypoint, which stores its address and starts
    // the handshake. The constructor then runs the event loop until the handshake sets `ready_` or
    // 10 seconds pass. On a failed window or a timeout the object still exists with `ready_`
    // false, so callers must ask ready() before they use the engine or the window.
    OneShellWindow() {
        options_ = panecraft::ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        options_.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            engine_ = &engine;
            // The lambda captures nothing and takes its pointers as parameters: a coroutine copies
            // its parameters into its own frame, while captures would die with the temporary
            // lambda as soon as this statement ends.
            kit::startDetached([](panecraft::client::WindowManager* manager, bool* ready) -> QCoro::Task<> {
                co_await manager->initialize();
                *ready = true;
            }(&panecraft::client::WindowManager::of(engine), &ready_));
        };
        context_ = *panecraft::ContextImpl::new_(options_);
        if (!(*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt).has_value()) return;
        QElapsedTimer timer;
        timer.start();
        while (!ready_ && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The context goes first, then one pass of the event loop runs what its end has posted, while
    // the members that the callbacks point to still exist.
    ~OneShellWindow() {
        context_.reset();
        QCoreApplication::processEvents();
    }
    bool ready() const { return ready_; }
    // Valid only once the entrypoint has run; before that `engine_` is null.
    kit::EngineInstance& engine() { return *engine_; }
    panecraft::client::LocalWindow& window() { return panecraft::client::WindowManager::of(*engine_).currentWindow(); }

private:
    panecraft::ContextOptions options_;
    std::optional<panecraft::ContextRef> context_;
    kit::EngineInstance* engine_ = nullptr;
    bool ready_ = false;
};

// Runs a task on the event loop (the shell's replies included) until it ends.
template <class T>
T runUntilDone(QCoro::Task<T> task) {
    while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // The task has already ended here, so this call only has its result left to hand over.
    return kit::runPostedUntilDone(std::move(task));
}

// 10 menus of 30 items each; the first item's title is `*firstTitle`.
std::function<std::vector<panecraft::client::MenuItem>()> menuBarOf300(kit::EngineInstance& engine, const QString* firstTitle) {
    // The builder keeps a reference and a pointer, and reads the title anew on each call. That is
    // how a changed string reaches the menu through update(); both the engine and the string must
    // outlive the menu.
    return [&engine, firstTitle] {
        using panecraft::client::MenuItem;
        std::vector<MenuItem> bar;
        for (int menu = 0; menu < 10; ++menu) {
            std::vector<MenuItem> items;
            for (int item = 0; item < 30; ++item) {
                // Only menu 0, item 0 takes the variable title. The other 299 have fixed ones,
                // such as "Item 3.7", so two builds differ in a single title.
                const QString title = menu == 0 && item == 0 ? *firstTitle : QStringLiteral("Item %1.%2").arg(menu).arg(item);
                items.push_back(MenuItem::item(title, [] {}));
            }
            bar.push_back(MenuItem::children(engine, QStringLiteral("Menu %1").arg(menu), std::move(items)));
        }
        return bar;
    };
}

void BM_MenuBarOneTitleUpdated(benchmark::State& state) {
    OneShellWindow shell;
    if (!shell.ready()) {
        state.SkipWithError("the window shell did not start");
        return;
    }
    QString title = QStringLiteral("First");
    auto menu = panecraft::client::Menu::create(shell.engine(), menuBarOf300(shell.engine(), &title));
    runUntilDone(shell.window().setWindowMenu(menu));
    int round = 0;
    for (auto _ : state) {
        // The counter makes every title new ("First 1", "First 2"), so each update has a real
        // change to send.
        title = QStringLiteral("First %1").arg(++round);
        runUntilDone(menu->update());
    }
    // The bar is taken off while `title` and the shell are still alive, since the menu's builder
    // points to both.
    runUntilDone(shell.window().setWindowMenu(nullptr));
}
BENCHMARK(BM_MenuBarOneTitleUpdated)->Unit(benchmark::kMillisecond);

void BM_MenuBarBuiltFresh(benchmark::State& state) {
    OneShellWindow shell;
    if (!shell.ready()) {
        state.SkipWithError("the window shell did not start");
        return;
    }
    QString title = QStringLiteral("First");
    // A first bar is set untimed, so the first timed round replaces an existing bar like all later
    // ones.
    runUntilDone(shell.window().setWindowMenu(panecraft::client::Menu::create(shell.engine(), menuBarOf300(shell.engine(), &title))));
    int round = 0;
    for (auto _ : state) {
        title = QStringLiteral("First %1").arg(++round);
        runUntilDone(shell.window().setWindowMenu(panecraft::client::Menu::create(shell.engine(), menuBarOf300(shell.engine(), &title))));
    }
    runUntilDone(shell.window().setWindowMenu(nullptr));
}
BENCHMARK(BM_MenuBarBuiltFresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
