#pragma once

// Status items as tray icons (QSystemTrayIcon). An icon goes into the tray once it has an image
// (a tray icon without one shows nothing) and leaves it when its item is destroyed. Qt reports a
// click on an icon as one activation, which becomes the press and the release the channel
// reports; where the tray does not say where an icon is, positions and geometry are zero.

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/engine_manager.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

namespace panecraft {

class StatusItemDelegate {
public:
    virtual ~StatusItemDelegate() = default;
    virtual void on_action(StatusItemHandle item, StatusItemActionType action, Point position) const = 0;
};

// The presses and releases one activation stands for: a left click (a double click is its second
// click) or a right click. A click with Ctrl held (the Command key of the channel's accelerators)
// and the other activations report nothing.
std::vector<StatusItemActionType> actions_for_activation(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);
// The pointer's place within the item (its top-left corner is the origin); (0, 0) when the item's
// place is unknown.
Point position_in_item(const QRect& item, QPoint cursor);

class PlatformStatusItem {
public:
    // Runs a function with the delegate while it exists and is free to be read.
    using Delegate = std::function<void(const std::function<void(const StatusItemDelegate&)>&)>;

    PlatformStatusItem(StatusItemHandle handle, EngineHandle engine, Delegate delegate);
    ~PlatformStatusItem();
    PlatformStatusItem(const PlatformStatusItem&) = delete;
    PlatformStatusItem& operator=(const PlatformStatusItem&) = delete;

    StatusItemHandle handle() const { return handle_; }
    EngineHandle engine() const { return engine_; }
    QSystemTrayIcon* tray_icon() const { return tray_.get(); }

    // The icon is a mask the desktop may tint, like a menu-bar template image. An empty icon
    // takes the item out of the tray.
    void set_image(QIcon icon);
    const QIcon& image() const { return image_; }
    void set_hint(const std::string& hint);
    // A highlighted item shows its icon in the selected mode.
    void set_highlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    // The item in the shell's global coordinates; the zero rectangle while no tray shows it.
    Rect get_geometry() const;
    // The screen the item is on; the primary screen while no tray shows it.
    std::int64_t get_screen_id() const;
    // Where a menu of the item drops down: below the item, or at the pointer while its place is
    // unknown.
    QPoint menu_position() const;

    // A click on the icon as Qt reports it, with the modifiers held and the pointer's position.
    void on_activated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers, QPoint cursor) const;

private:
    void show_image();

    StatusItemHandle handle_;
    EngineHandle engine_;
    Delegate delegate_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QIcon image_;
    bool highlighted_ = false;
};

// The native items, in creation order.
class PlatformStatusItemManager {
public:
    std::shared_ptr<PlatformStatusItem> create_status_item(StatusItemHandle handle, PlatformStatusItem::Delegate delegate,
                                                           EngineHandle engine);
    // Takes the item out of the list (by identity), which releases its tray icon once nobody
    // else holds the item.
    void remove(const std::shared_ptr<PlatformStatusItem>& item);
    const std::vector<std::shared_ptr<PlatformStatusItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<PlatformStatusItem>> items_;
};

}  // namespace panecraft
