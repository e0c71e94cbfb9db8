// The drawn context menu against Qt's own, offscreen in a 1600 × 900 window. One iteration of
// BM_DrawnMenuOpen sends a right press to the content, which opens the drawn menu of 12 items at
// the press, and runs the event loop until the menu's layer has painted its first frame;
// BM_QMenuPopup does the same with a QMenu of the same 12 items, `popup()` at the press, to its
// first paint. Each menu is closed between iterations, outside the timing. Goal: ≤ 2×.
// BM_DrawnMenuOpenCloseMemory opens and closes the drawn menu 200 times over a 10,000-task Inbox
// (opened by the press, closed by Escape through its fade) and reports the resident set's growth
// after the first cycle. Goal: < 1 MB.
// BM_TouchMenuFrame is one frame of an open touch menu: a new state for the lift overlay (its
// layout and the menu's placement) and every layer painted into a 1600 × 900 image: the dim, the
// lifted row's preview, the 12-item menu. BM_SnapshotShadowDimFrame paints what a plain widget
// would for the same frame: the dim, the row's shadow and its picture. Goal: ≤ 1.5×.
#include "bench/support/event_loop_pump.h"
#include "bench/support/inbox_of_tasks.h"
#include "bench/support/process_memory.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/image_shadow.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using zyn::desktop_menu::DrawnMenu;

constexpr int kItems = 12;

// Counts the paints of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The window's content: a right press calls `onPress` with the press's global position.
class Content final : public QWidget {
public:
    std::function<void(QPoint)> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton && onPress) onPress(event->globalPosition().toPoint());
    }
};

struct Window {
    QWidget window;
    Content* content = nullptr;
    // Without a parent the content stands alone in the window; with one it lies over it.
    explicit Window(QWidget* under = nullptr) {
        window.resize(1600, 900);
        content = new Content;
        content->setParent(under ? under : &window);
        content->setGeometry(window.rect());
        content->show();
        window.show();
        bench::pumpUntil([&] { return window.isVisible() && content->isVisible(); }, 2000);
        QApplication::processEvents();
    }
    void press(QPoint local) {
        const QPointF at(local);
        QMouseEvent event(QEvent::MouseButtonPress, at, at, QPointF(content->mapToGlobal(local)), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(content, &event);
    }
};

std::shared_ptr<const zyn::Menu> twelveItems(zyn::MenuIds& ids) {
    std::vector<zyn::MenuElementPtr> items;
    for (int i = 0; i < kItems; ++i) {
        zyn::MenuActivator activator;
        activator.trigger = QString::number(i % 10);
        activator.meta = true;
        items.push_back(std::make_shared<zyn::MenuAction>(ids, [] {}, QStringLiteral("Menu item number %1").arg(i + 1), std::nullopt,
                                                          activator, zyn::MenuActionAttributes{false, i == kItems - 1}));
    }
    return std::make_shared<zyn::Menu>(ids, std::move(items));
}

// Each iteration: a right press at a position of a small grid, then the event loop until the menu
// painted; the menu is closed outside the timing.
void openToFirstFrames(benchmark::State& state, Window& w, PaintCounter& counter, const std::function<void()>& close) {
    int i = 0;
    for (auto _ : state) {
        counter.paints = 0;
        w.press(QPoint(200 + (i % 7) * 100, 150 + (i % 5) * 60));
        if (!bench::pumpUntil([&] { return counter.paints > 0; }, 5000)) state.SkipWithError("no frame painted");
        state.PauseTiming();
        close();
        QApplication::processEvents();
        ++i;
        state.ResumeTiming();
    }
}

void BM_DrawnMenuOpen(benchmark::State& state) {
    Window w;
    zyn::MenuIds ids;
    const auto menu = twelveItems(ids);
    PaintCounter counter;
    QPointer<DrawnMenu> drawn;
    w.content->onPress = [&](QPoint global) {
        drawn = DrawnMenu::show(w.content, menu, global, {});
        drawn->installEventFilter(&counter);
    };
    openToFirstFrames(state, w, counter, [&] { delete drawn; });
}
BENCHMARK(BM_DrawnMenuOpen)->Unit(benchmark::kMicrosecond);

void BM_QMenuPopup(benchmark::State& state) {
    Window w;
    QMenu menu(&w.window);
    for (int i = 0; i < kItems; ++i)
        menu.addAction(QStringLiteral("Menu item number %1").arg(i + 1) + QStringLiteral("\tCtrl+%1").arg(i % 10));
    PaintCounter counter;
    menu.installEventFilter(&counter);
    w.content->onPress = [&](QPoint global) { menu.popup(global); };
    openToFirstFrames(state, w, counter, [&] { menu.hide(); });
}
BENCHMARK(BM_QMenuPopup)->Unit(benchmark::kMicrosecond);

void BM_DrawnMenuOpenCloseMemory(benchmark::State& state) {
    // The Inbox's window shows, and the presses go to a transparent layer over its list.
    bench::InboxListWindow inbox(QSize(1600, 900));
    Window w(&inbox.window);
    zyn::MenuIds ids;
    QPointer<DrawnMenu> drawn;
    w.content->onPress = [&](QPoint global) { drawn = DrawnMenu::show(w.content, twelveItems(ids), global, {}); };
    // One cycle: opened by the press, a frame painted, Escape, the fade run out and the layer gone.
    auto cycle = [&](int i) {
        w.press(QPoint(200 + (i % 7) * 100, 150 + (i % 5) * 60));
        QApplication::processEvents();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(drawn, &escape);
        bench::pumpUntil([&] { return drawn.isNull(); }, 5000);
    };
    for (auto _ : state) {
        cycle(0);
        const long first = bench::residentKilobytes();
        for (int i = 1; i < 200; ++i) cycle(i);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["rss_growth_kib"] = double(bench::residentKilobytes() - first);
    }
}
BENCHMARK(BM_DrawnMenuOpenCloseMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr QRectF kTouchRow(400, 300, 700, 44);

QImage touchRowPicture() {
    QImage image(kTouchRow.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawText(QRectF(QPointF(16, 0), kTouchRow.size()), Qt::AlignVCenter, QStringLiteral("take out the bins"));
    return image;
}

std::shared_ptr<const zyn::Menu> touchMenu(zyn::MenuIds& ids) {
    std::vector<zyn::MenuElementPtr> children;
    for (int i = 0; i < kItems; ++i) {
        if (i == 4 || i == 8) children.push_back(std::make_shared<zyn::MenuSeparator>(ids));
        children.push_back(std::make_shared<zyn::MenuAction>(ids, [] {}, QStringLiteral("Entry %1").arg(i + 1)));
    }
    return std::make_shared<zyn::Menu>(ids, std::move(children));
}

void BM_TouchMenuFrame(benchmark::State& state) {
    QWidget window;
    window.resize(1600, 900);
    zyn::MenuIds ids;
    zyn::drag_interaction::OverlayContent content;
    const zyn::TargetedWidgetSnapshot row{std::make_shared<zyn::WidgetSnapshot>(touchRowPicture()), kTouchRow};
    content.primary = {row, row};
    content.menu = touchMenu(ids);
    auto overlay = zyn::drag_interaction::OverlayWidget::show(&window, std::move(content), {}, [] {});
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    const QPointF finger = window.mapToGlobal(kTouchRow.center());
    double pull = 0;
    for (auto _ : state) {
        pull = pull > 10 ? 0 : pull + 1;
        overlay->update(zyn::drag_interaction::DragState{1, 1, 0, QPointF(0, pull), 0, finger});
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        overlay->paint(painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_TouchMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_SnapshotShadowDimFrame(benchmark::State& state) {
    const QImage picture = touchRowPicture();
    const zyn::TargetedImageData data{zyn::ImageData::fromImage(picture), QRectF(QPointF(), kTouchRow.size())};
    const QImage shadow = zyn::imageDataToImage(zyn::ImageDataShadow::withShadowOnly(data).imageData);
    QImage frame(QSize(1600, 900), QImage::Format_ARGB32_Premultiplied);
    double pull = 0;
    for (auto _ : state) {
        pull = pull > 10 ? 0 : pull + 1;
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), QColor(0x33, 0x33, 0x33, 128));
        const QRectF box = kTouchRow.translated(0, std::log10(pull * pull + 1));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box.adjusted(-12, -12, 12, 12), shadow);
        painter.drawImage(box, picture);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SnapshotShadowDimFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
