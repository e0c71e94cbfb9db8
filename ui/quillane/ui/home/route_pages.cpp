/*
 * Turns a router page into a titled card, choosing every text by the page's kind. routeCardTitle()
 * starts from routePageTitle() and wraps or replaces it for some kinds; makeRoutePage() uses both,
 * one for the card and one for the toolbar inside it.
 */
#include "ui/quillane/ui/home/route_pages.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QVBoxLayout>

namespace quillane {

// Looks at the kind alone, so all lists share one placeholder title and all tasks another. A kind
// that has no line here falls through to the application's title.
QString routePageTitle(const kit::router::Page& page) {
    const AppLocalizations& t = AppLocalizations::current();
    const QString& k = page.kind;
    if (k == page_kind::inbox) return t.inboxPageTitle();
    if (k == page_kind::today) return t.todayPageTitle();
    if (k == page_kind::updates) return t.updatesPageTitle();
    if (k == page_kind::allTasks) return t.allTasksPageTitle();
    if (k == page_kind::allLists) return t.allListsPageHeaderText();
    if (k == page_kind::settingsProfile) return t.settingsTitle();
    if (k == page_kind::settingsFeatures) return t.settingsTitle();
    if (k == page_kind::settingsIntegrations) return t.settingsIntegrationsTitle();
    if (k == page_kind::search) return t.searchPageTitle();
    if (k == page_kind::licenses) return t.licensesPageTitle();
    if (k == page_kind::transcript) return t.meetingTranscriptCardTitle();
    if (k == page_kind::list) return t.documentPlaceholderTitle();
    if (k == page_kind::task) return t.editTaskTitle();
    if (k == page_kind::team) return t.teamCustomize();
    if (k == page_kind::sharedContent) return t.shareButtonTitle();
    if (k == page_kind::integration) return t.settingsIntegrationsTitle();
    return t.appTitle();
}

QString routeCardTitle(const kit::router::Page& page) {
    const QString title = routePageTitle(page);
    const QString& k = page.kind;
    // The task pages, the updates and the settings are titled after the application ("Quillane | Inbox").
    if (k == page_kind::inbox || k == page_kind::today || k == page_kind::allTasks || k == page_kind::updates ||
        k == page_kind::settingsProfile || k == page_kind::settingsFeatures || k == page_kind::settingsIntegrations)
        return AppLocalizations::current().lookup(QStringLiteral("appSubtitle"), {title});
    // Shared content is taken in by the application itself: "Quillane".
    if (k == page_kind::sharedContent) return AppLocalizations::current().appTitle();
    // Both integration kinds have the same page title, but only settingsIntegrations is prefixed
    // above; a single integration's card shows the plain title.
    return title;
}

QWidget* makeRoutePage(const kit::router::Page& page, QWidget* parent) {
    auto* card = new zyn::PageCard(parent);
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    const QString title = routePageTitle(page);
    card->setTitle(routeCardTitle(page));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new zyn::PageCardToolbar(title));
    // The stretch takes the spare height and keeps the toolbar at the top.
    column->addStretch(1);
    // The content is created without a parent because its holder is chosen only here: the overlay
    // for kinds with a floating bar, otherwise the card itself.
    card->setContent(pageHasActionBarSlot(page.kind) ? new ActionBarOverlay(content) : content);
    return card;
}

// A fixed set of exact matches: a new page kind gets no action bar slot until it is added here.
bool pageHasActionBarSlot(const QString& kind) {
    return kind == page_kind::allTasks || kind == page_kind::inbox || kind == page_kind::today || kind == page_kind::search ||
           kind == page_kind::updates || kind == page_kind::sharedContent || kind == page_kind::task || kind == page_kind::list;
}

}  // namespace quillane
