#pragma once

// What the benchmarks of pages opened over a long body share: the body as the editor copies it to
// HTML, the runs of the QTextEdit reference (setHtml and its first paint; its resident growth),
// and the runs of an opened page (to its first frame; its resident growth), each growth taken in a
// child process of its own.

#include "bench/support/process_memory.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/html/html_copy.h"

#include <QCoreApplication>
#include <QImage>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace quillane::bench {

// The nodes as the editor copies them to the clipboard's HTML.
inline QString copiedHtml(const std::vector<kit::editor::NodePtr>& nodes) {
    std::vector<CopiedNodePart> parts;
    for (const kit::editor::NodePtr& node : nodes) {
        const auto* line = dynamic_cast<const kit::editor::TextNode*>(node.get());
        parts.push_back({node, 0, line ? line->text().length() : 0});
    }
    return copyNodeParts(parts).html;
}

// Resident growth of `open()` (a holder of the opened page, after its first frame) in a child,
// after `prepare()`.
template <class Prepare, class Open>
void openedPageMemoryRun(benchmark::State& state, Prepare prepare, Open open) {
    for (auto _ : state) {
        const long grown = ::bench::residentGrowthInChild(prepare, open);
        if (grown < 0) state.SkipWithError("child failed");
        state.counters["kB"] = double(grown);
    }
}

// A QTextEdit of `size` given `html()`, rendered once; its resident growth in a child.
template <class Html>
void textEditMemoryRun(benchmark::State& state, Html html, QSize size) {
    openedPageMemoryRun(state, [html] { html(); }, [html, size] {
        auto edit = std::make_shared<QTextEdit>();
        edit->resize(size);
        edit->show();
        edit->setHtml(html());
        QImage frame(size, QImage::Format_ARGB32_Premultiplied);
        edit->render(&frame);
        return edit;
    });
}

// Each iteration: `setHtml` into a new shown QTextEdit of `size` and its first paint.
inline void textEditSetHtmlRun(benchmark::State& state, const QString& html, QSize size) {
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<QTextEdit>();
        edit->resize(size);
        edit->show();
        state.ResumeTiming();
        edit->setHtml(html);
        edit->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

// Each iteration: a new `Page` made untimed, then `openAndPaint(frame)` timed; its `lines()` must
// come to `expectedLines`.
template <class Page>
void openedPageRun(benchmark::State& state, QSize size, int expectedLines) {
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>();
        state.ResumeTiming();
        page->openAndPaint(frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        shown = page->lines();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (shown != expectedLines) state.SkipWithError("the editor did not show the whole body");
    state.counters["lines"] = shown;
}

}  // namespace quillane::bench
