/*
 * Offers a notification to the listeners among a widget's ancestors, nearest first, until one
 * returns true.
 */
#include "ui/quillane/ui/sidebar/widgets/active_sidebar_group.h"

#include <QWidget>

namespace quillane {

bool dispatchActiveSidebarGroupNotification(QWidget* from, const ActiveSidebarGroupNotification& notification) {
    // Starts at the parent, so a sender that is itself a listener is not asked; a null sender
    // gives false.
    for (QWidget* widget = from ? from->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (auto* listener = dynamic_cast<ActiveSidebarGroupListener*>(widget)) {
            if (listener->onActiveSidebarGroupNotification(notification)) return true;
        }
    }
    return false;
}

}  // namespace quillane
