#pragma once

// The views of the route table's pages inside the home layout's cards. Each page is a page card
// titled from the catalogue; the pages' own screens replace the cards' content as they come.

#include "kit/router/route.h"

#include <QWidget>

namespace quillane {

// The page's title for a page kind ("Inbox", "Today", ...).
QString routePageTitle(const kit::router::Page& page);
// The card's title, which the window takes: "Quillane | Inbox" for the task pages and the
// updates, the page's title otherwise.
QString routeCardTitle(const kit::router::Page& page);
QWidget* makeRoutePage(const kit::router::Page& page, QWidget* parent);
// Whether a page kind's card holds its content in an action-bar overlay (the task lists, search,
// updates, shared content, a task and a list), where the views inside find the slot for their
// floating bar.
bool pageHasActionBarSlot(const QString& kind);

}  // namespace quillane
