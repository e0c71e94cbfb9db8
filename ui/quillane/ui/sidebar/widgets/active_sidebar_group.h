#pragma once

// The notification by which a row (or a section creating a list) tells the sidebar which group
// the user last worked in. It bubbles up the parent chain to the nearest listener, which stores
// it and stops it; nothing above the sidebar hears of it.

#include "ui/quillane/ui/sidebar/sidebar_display_models.h"

class QWidget;

namespace quillane {

class ActiveSidebarGroupListener {
public:
    virtual ~ActiveSidebarGroupListener() = default;
    // True stops the notification.
    virtual bool onActiveSidebarGroupNotification(const ActiveSidebarGroupNotification& notification) = 0;
};

// True when a listener above `from` stopped it.
bool dispatchActiveSidebarGroupNotification(QWidget* from, const ActiveSidebarGroupNotification& notification);

}  // namespace quillane
