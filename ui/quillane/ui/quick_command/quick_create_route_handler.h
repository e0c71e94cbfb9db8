#pragma once

// What the sidebar page's quick create route observer does with a route: a "quickCreateMode"
// query parameter (the "quick-create" route redirects to "/" with it) is taken out of the address
// once, then mode "list" creates a new list and opens it, any other mode opens the quick command
// dialog. Without widgets: the view gives the router, the sidebar and the dialog as services.

#include "kit/async/debouncer.h"
#include "kit/async/timer_slot.h"
#include "kit/router/route.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

class QuickCreateRouteHandler {
public:
    static constexpr std::chrono::milliseconds kListDebounce{20};
    static constexpr std::chrono::milliseconds kDialogDelay{300};

    struct Services {
        // False in an engine whose quick command controller is the do-nothing one.
        bool quickCommandSupported = false;
        // Replaces the router's current location (not pushed).
        std::function<void(kit::router::RouteLocation)> replaceRoute;
        // A new untitled list, starred; its id.
        std::function<QCoro::Task<QString>()> createNewDocument;
        std::function<void(QString path)> pushRoute;
        // Opens the in-app quick command dialog (not opened using the shortcut).
        std::function<void()> showDialog;
    };

    explicit QuickCreateRouteHandler(Services services, kit::TimerFactory* timers = nullptr);
    ~QuickCreateRouteHandler();

    // The home page route observer's listener: acts once on a route with "quickCreateMode".
    void verifyAndOpenQuickCreate(const kit::router::RouteData& route);
    // The view goes: nothing pending runs any more.
    void dispose();

private:
    std::shared_ptr<const Services> services_;
    kit::Debouncer listDebouncer_;
    kit::TimerSlot dialogTimer_;
};

}  // namespace quillane
