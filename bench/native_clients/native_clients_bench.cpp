// A 1 MiB HTML item through the clipboard client, the native-extension stand-in and QClipboard,
// written and read back, beside the same text's trip without channels (QString -> UTF-8 ->
// QClipboard -> UTF-8 -> QString). Runs on an X server: `xvfb-run -a native_clients_bench`.

#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"

#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <benchmark/benchmark.h>

namespace {

QString megabyteOfHtml() {
    QString html;
    html.reserve(1 << 20);
    while (html.size() < (1 << 20)) html += QStringLiteral("<p>Task <b>number</b> with some text</p>");
    html.truncate(1 << 20);
    return html;
}

void BM_SystemClipboardHtmlTrip(benchmark::State& state) {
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
        kit::runPostedUntilDone(zyn::writeItemsToClipboard(engine, {item}));
        auto reader = kit::runPostedUntilDone(zyn::SystemClipboard::of(engine).read());
        const auto read = kit::runPostedUntilDone(reader->readValue(zyn::Formats::htmlText()));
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
        QGuiApplication::clipboard()->setMimeData(mime);
        const QString read = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/html")));
        if (read.size() != html.size()) state.SkipWithError("the HTML did not come back");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_QClipboardHtmlTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
