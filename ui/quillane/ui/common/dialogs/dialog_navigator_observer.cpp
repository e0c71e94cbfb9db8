/*
 * Keeps a list of the routes open in the attached overlay hosts by listening to their events, and
 * answers from that list whether a dialog is open. Attaching subscribes once per host; each event
 * then goes through heard, which adds or removes entries. The destructor unsubscribes from hosts
 * still alive, since the listeners hold a pointer to this object.
 */
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"

#include <QWidget>

#include <algorithm>

namespace quillane {

DialogNavigatorObserver::~DialogNavigatorObserver() {
    for (auto& [host, id] : hosts_)
        if (host) host->removeRouteListener(id);
}

void DialogNavigatorObserver::attach(kit::OverlayHost& host) {
    // A second listener would list each of the host's routes twice and double openRouteCount.
    for (const auto& attached : hosts_)
        if (attached.first == &host) return;
    const kit::OverlayHost* key = &host;
    const std::uint64_t id = host.addRouteListener([this, key](kit::OverlayHost::RouteEvent event, QWidget* content, const void* settings) {
        heard(key, event, content, settings);
    });
    hosts_.emplace_back(&host, id);
}

void DialogNavigatorObserver::heard(const kit::OverlayHost* host, kit::OverlayHost::RouteEvent event, const QWidget* content, const void* settings) {
    using Event = kit::OverlayHost::RouteEvent;
    switch (event) {
    case Event::pushed: open_.push_back(Open{host, content, settings}); break;
    case Event::popped:
    case Event::removed: {
        // Matched by host and content, not settings, which may be null or shared by several
        // routes.
        auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.host == host && o.content == content; });
        if (it != open_.end()) open_.erase(it);
        break;
    }
    case Event::hostEnded:
        // Every route of a host that goes leaves with it; the host's listener is gone too.
        std::erase_if(open_, [host](const Open& o) { return o.host == host; });
        // The QPointer may already read null when a host is ending, hence both tests.
        std::erase_if(hosts_, [host](const auto& attached) { return attached.first.data() == host || attached.first.isNull(); });
        break;
    }
}

QString DialogNavigatorObserver::dialogNameOf(const QWidget* content, const void* settings) {
    if (settings) return QString::fromUtf8(static_cast<const DialogRouteSettings*>(settings)->modal);
    if (!content || content->objectName() != QLatin1String("ModalBarrier")) return {};
    for (const QObject* child : content->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->objectName().isEmpty()) return widget->objectName();
    return {};
}

bool DialogNavigatorObserver::isDialogOpen(const void* settings) const {
    // Routes without settings are stored as null, so a null question would otherwise match them.
    if (!settings) return false;
    return std::any_of(open_.begin(), open_.end(), [settings](const Open& o) { return o.settings == settings; });
}

}  // namespace quillane
