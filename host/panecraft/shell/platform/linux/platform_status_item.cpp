/*
 * Keeps one tray icon in step with a stored image and highlight flag, and turns Qt's activation
 * signal into reports to a delegate. Changing the image or the highlight stores the new value and
 * rebuilds the shown icon from both. A click runs from the signal through on_activated, which
 * settles the actions and the position before the delegate is called. The icon's place is asked of
 * the tray each time, so every reader handles an invalid rectangle itself.
 */
#include "host/panecraft/shell/platform/linux/platform_status_item.h"

#include "host/panecraft/shell/screen_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace panecraft {

std::vector<StatusItemActionType> actions_for_activation(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers) {
    // Tested before the reason, so a right click with Ctrl held gives an empty list too.
    if (modifiers.testFlag(Qt::ControlModifier)) return {};
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: return {StatusItemActionType::LeftMouseDown, StatusItemActionType::LeftMouseUp};
    case QSystemTrayIcon::Context: return {StatusItemActionType::RightMouseDown, StatusItemActionType::RightMouseUp};
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown: break;
    }
    return {};
}

Point position_in_item(const QRect& item, QPoint cursor) {
    if (!item.isValid()) return Point{0, 0};
    // An item at (100, 4) with the pointer at (112, 10) gives (12, 6); nothing is clamped, so a
    // pointer left of the item gives a negative x.
    return Point{double(cursor.x() - item.x()), double(cursor.y() - item.y())};
}

PlatformStatusItem::PlatformStatusItem(StatusItemHandle handle, EngineHandle engine, Delegate delegate)
    : handle_(handle), engine_(engine), delegate_(std::move(delegate)), tray_(std::make_unique<QSystemTrayIcon>()) {
    // The tray icon is also the connection's context object, so the captured `this` is not used
    // once the icon is gone; delegate_ is declared before tray_ and so outlives it.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(), [this](QSystemTrayIcon::ActivationReason reason) {
        // The modifiers of the input event that made the activation, not those held now.
        on_activated(reason, QGuiApplication::keyboardModifiers(), QCursor::pos());
    });
}

PlatformStatusItem::~PlatformStatusItem() {
    if (tray_->isVisible()) tray_->hide();
}

void PlatformStatusItem::set_image(QIcon icon) {
    if (!icon.isNull()) icon.setIsMask(true);
    image_ = std::move(icon);
    show_image();
}

void PlatformStatusItem::show_image() {
    if (image_.isNull()) {
        tray_->hide();
        tray_->setIcon(QIcon());
        return;
    }
    QIcon shown = image_;
    if (highlighted_) {
        shown = QIcon();
        // Drawn from image_, which stays unchanged, so ending the highlight brings the plain icon
        // back.
        for (const QSize& size : image_.availableSizes()) shown.addPixmap(image_.pixmap(size, QIcon::Selected));
    }
    tray_->setIcon(shown);
    if (!tray_->isVisible()) tray_->show();
}

void PlatformStatusItem::set_hint(const std::string& hint) { tray_->setToolTip(QString::fromStdString(hint)); }

void PlatformStatusItem::set_highlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    show_image();
}

Rect PlatformStatusItem::get_geometry() const {
    const QRect item = tray_->geometry();
    // Returned before the conversion, so an unknown place stays all zeros instead of being
    // shifted.
    if (!item.isValid()) return Rect{0, 0, 0, 0};
    return PlatformScreenManager::to_global(Rect{double(item.x()), double(item.y()), double(item.width()), double(item.height())},
                                            PlatformScreenManager::global_top());
}

std::int64_t PlatformStatusItem::get_screen_id() const {
    const QRect item = tray_->geometry();
    // screenAt gives null for a point on no screen, so the primary screen also covers that case.
    QScreen* screen = item.isValid() ? QGuiApplication::screenAt(item.center()) : nullptr;
    return PlatformScreenManager::get_screen_id(screen ? screen : QGuiApplication::primaryScreen());
}

QPoint PlatformStatusItem::menu_position() const {
    const QRect item = tray_->geometry();
    // QRect's bottom is top + height - 1: an item at y 0 of height 24 ends at 23, and the added 1
    // puts the menu at 24.
    return item.isValid() ? item.bottomLeft() + QPoint(0, 1) : QCursor::pos();
}

void PlatformStatusItem::on_activated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers, QPoint cursor) const {
    const std::vector<StatusItemActionType> actions = actions_for_activation(reason, modifiers);
    if (actions.empty()) return;
    // Worked out once, so the press and the release carry the same point.
    const Point position = position_in_item(tray_->geometry(), cursor);
    for (StatusItemActionType action : actions)
        delegate_([&](const StatusItemDelegate& d) { d.on_action(handle_, action, position); });
}

std::shared_ptr<PlatformStatusItem> PlatformStatusItemManager::create_status_item(StatusItemHandle handle,
                                                                                 PlatformStatusItem::Delegate delegate,
                                                                                 EngineHandle engine) {
    auto item = std::make_shared<PlatformStatusItem>(handle, engine, std::move(delegate));
    items_.push_back(item);
    return item;
}

void PlatformStatusItemManager::remove(const std::shared_ptr<PlatformStatusItem>& item) {
    // The order of the remaining items is kept, and an item not in the list changes nothing.
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

}  // namespace panecraft
