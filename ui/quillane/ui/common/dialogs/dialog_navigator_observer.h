#pragma once

// Which dialogs are open in the windows of an engine, so that a dialog never opens twice on top
// of itself. A dialog that asks passes one constant settings value both when it opens its route
// (`RouteOptions::settings`) and when it asks; the match is by address.

#include "kit/widgets/overlay_host.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace quillane {

// A dialog's route identity: {"modal": "<dialog name>"}. Each dialog keeps one as a constant.
struct DialogRouteSettings {
    const char* modal;
};

class DialogNavigatorObserver {
public:
    // The name of a route as a modal dialog: its settings' modal name (in this application every
    // route settings value is a DialogRouteSettings), else the name of the dialog a modal's
    // barrier holds; empty for routes that are not modal dialogs (popovers, menus).
    static QString dialogNameOf(const QWidget* content, const void* settings);

    DialogNavigatorObserver() = default;
    ~DialogNavigatorObserver();
    DialogNavigatorObserver(const DialogNavigatorObserver&) = delete;
    DialogNavigatorObserver& operator=(const DialogNavigatorObserver&) = delete;

    // Follows the routes of a window's overlay host: each route pushed is listed until it leaves
    // in any way (popped, popped with a route below it, closed alone, or with the host).
    void attach(kit::OverlayHost& host);
    bool isDialogOpen(const void* settings) const;
    // The open routes followed (every kind, with or without settings).
    int openRouteCount() const { return static_cast<int>(open_.size()); }

private:
    struct Open {
        const kit::OverlayHost* host;
        const QWidget* content;
        const void* settings;
    };
    void heard(const kit::OverlayHost* host, kit::OverlayHost::RouteEvent event, const QWidget* content, const void* settings);

    std::vector<Open> open_;
    std::vector<std::pair<QPointer<kit::OverlayHost>, std::uint64_t>> hosts_;
};

}  // namespace quillane
