#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "kit/widgets/touch_router.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include <memory>
#include <optional>
#include <set>

namespace quillane {

namespace {

QCoro::Task<std::shared_ptr<const zyn::Menu>> touchMenuOf(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }

// Holds the rows while a finger (or a mouse button) is down on the area: the area a long press
// follows must not be built again under the finger before the menu's own hold takes over (a list
// synced in meanwhile took the header, and its long press, with it).
class FingerPressHold final : public QObject {
public:
    explicit FingerPressHold(QWidget* area) : QObject(area), area_(area) {
        area->installEventFilter(this);
        if (area->isVisible()) follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != area_) return false;
        if (event->type() == QEvent::Show) follow();
        else if (event->type() == QEvent::MouseButtonPress) pressed_.start(area_);
        else if (event->type() == QEvent::MouseButtonRelease) pressed_.end();
        return false;
    }

private:
    void follow() {
        if (recognizer_ && window_ == area_->window()) return;
        window_ = area_->window();
        fingers_.clear();
        held_.reset();
        recognizer_ = kit::TouchRouter::of(area_).addRecognizer(area_, [this](const kit::TouchPointEvent& point) {
            if (point.kind == kit::TouchPointEvent::Kind::down) fingers_.insert(point.id);
            else if (point.kind == kit::TouchPointEvent::Kind::up || point.kind == kit::TouchPointEvent::Kind::cancel) fingers_.erase(point.id);
            if (fingers_.empty()) held_.reset();
            else if (!held_) held_ = std::make_unique<SidebarRowsHold>(area_);
        });
    }

    QWidget* area_;
    QPointer<QWidget> window_;
    std::shared_ptr<void> recognizer_;
    std::set<int> fingers_;
    std::unique_ptr<SidebarRowsHold> held_;
    SidebarPressHold pressed_;
};

std::optional<zyn::TargetedWidgetSnapshot> menuPreviewOf(QWidget& area, QMargins padding) {
    QWidget* window = area.window();
    if (!window || area.width() <= 0 || area.height() <= 0) return std::nullopt;
    const int width = std::max(80, area.width() - 50);
    const int inner = std::max(1, width - padding.left() - padding.right());
    const int height = area.height() + padding.top() + padding.bottom();
    const qreal ratio = area.devicePixelRatioF();
    QImage image(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(zyn::QuillaneTheme::of(&area).colorScheme().backgroundSecondary);
    painter.drawRoundedRect(QRectF(0, 0, width, height), 8, 8);
    // Laid out at the inner width for the picture, then back (no pass of the event loop between).
    const QSize was = area.size();
    area.resize(inner, area.height());
    area.render(&painter, QPoint(padding.left(), padding.top()), QRegion(), QWidget::DrawChildren);
    area.resize(was);
    painter.end();
    return zyn::TargetedWidgetSnapshot{std::make_shared<zyn::WidgetSnapshot>(std::move(image)),
                                       QRectF(QPointF(area.mapTo(window, QPoint(0, 0))), QSizeF(width, height))};
}

}  // namespace

zyn::TouchMenuDetector* followSidebarTouchMenu(kit::EngineInstance& engine, QWidget* area, std::function<std::shared_ptr<const zyn::Menu>()> menu,
                                               QMargins previewPadding, std::function<bool(QPointF globalPosition)> allow) {
    QPointer<QWidget> at(area);
    auto* touch = new zyn::TouchMenuDetector(engine, area, [at, menu](std::shared_ptr<zyn::MenuRequest> request) {
        std::shared_ptr<const zyn::Menu> shown;
        if (!at) return touchMenuOf(std::move(shown));
        // The rows stay while the finger's interaction lasts (a row built again under it would
        // lose the lifted picture, its menu's target and its drag).
        auto hold = std::make_shared<std::unique_ptr<SidebarRowsHold>>(std::make_unique<SidebarRowsHold>(at));
        request->onTouchEnded.addListener([hold] { hold->reset(); });
        if (menu) shown = menu();
        return touchMenuOf(std::move(shown));
    }, std::move(allow));
    touch->setDark([at] { return at && appMenuLook(at).dark; });
    touch->setMenuImages(appMenuLook(area).paintImage);
    touch->setPreviewBuilder([previewPadding](QWidget& host) { return menuPreviewOf(host, previewPadding); });
    new FingerPressHold(area);
    return touch;
}

std::shared_ptr<const zyn::Menu> sidebarContextMenu(const std::vector<SidebarMenuEntry>& entries, std::function<void(std::size_t)> chosen) {
    // Drawn menus are never registered with the platform: one set of ids serves them all.
    static zyn::MenuIds ids;
    std::vector<zyn::MenuElementPtr> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SidebarMenuEntry& entry = entries[i];
        std::optional<zyn::MenuImage> image;
        if (entry.icon) image = appMenuImage(*entry.icon);
        items.push_back(std::make_shared<zyn::MenuAction>(
            ids, [chosen, i] { if (chosen) chosen(i); }, entry.text, std::move(image), std::nullopt, zyn::MenuActionAttributes{false, entry.destructive}));
    }
    return std::make_shared<zyn::Menu>(ids, std::move(items));
}

void openSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                            std::function<void(std::size_t)> chosen) {
    if (!context || entries.empty()) return;
    auto hold = std::make_shared<SidebarRowsHold>(context);
    // The rows stay until the menu has gone (its chosen entry has run by then).
    openAppContextMenu(context, sidebarContextMenu(entries, std::move(chosen)), globalPosition, [hold] {});
}

}  // namespace quillane
