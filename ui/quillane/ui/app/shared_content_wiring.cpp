/*
 * Takes in text shared with the app and builds the page that turns it into a task.
 * `takeSharedText` writes accepted text into the container's `SharedContentService`, and the
 * page's services read it back from there, so the text has to be taken in before the page looks.
 * The page's other callbacks wrap use cases for creating the task, adding it to the Inbox and
 * reading a link's title.
 */
#include "ui/quillane/ui/app/updates_wiring.h"

#include "kit/async/detached.h"
#include "kit/router/router.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"
#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"

namespace quillane {

// Accepted text is assigned into the existing object and does not replace the pointer, so a holder
// of that same object sees the new value. Refused text leaves the earlier content untouched.
void takeSharedText(DIContainer& c, const QString& text) {
    auto isValid = c.get<IsValidSharedContentUseCase>();
    if (const std::optional<SharedContentService> taken = acceptSharedText(text, *isValid)) {
        *c.get<SharedContentService>() = *taken;
        return;
    }
    auto errors = c.get<ErrorReportingService>();
    // Only the length goes into the log, never the text itself. It counts UTF-16 units, so one
    // emoji outside the basic plane counts as 2.
    kit::startDetached(errors->logWarning(QStringLiteral("Shared content refused (%1 UTF-16 units)").arg(text.size()),
                                          {QStringLiteral("sharedContent"), QStringLiteral("refused")}));
}

SharedContentPage::Services sharedContentPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router) {
    SharedContentPage::Services s;
    SharedContentViewModel::Services& m = s.viewModel;
    // The view model gets a plain pointer to an object kept by the engine context, which must
    // therefore outlive it.
    m.pending = &engine.object<SharedContentPendingTask>([] { return new SharedContentPendingTask(); });
    auto shared = c.get<SharedContentService>();
    // Copies the content on each call, so text accepted after this wiring is seen too.
    m.sharedContent = [shared] { return *shared; };
    auto accountId = c.get<GetAccountIdUseCase>();
    m.accountId = [accountId] { return accountId->call(); };
    auto users = c.get<WatchAllUsersUseCase>();
    m.watchUsers = [users] { return users->call(false); };
    auto create = c.get<CreateTaskUseCase>();
    m.createTask = [create](NewTask task) { return create->call(std::move(task)); };
    auto addToBox = c.get<AddTaskToBoxUseCase>();
    m.addToInbox = [addToBox](QString id) { return addToBox->call(std::move(id), BoxIdentifier::inbox, ReasonInBox::explicitUserAction); };
    auto urlTitle = c.get<GetUrlTitleUseCase>();
    m.urlTitle = [urlTitle](QString url) { return urlTitle->call(std::move(url)); };
    s.push = [router](const QString& path) {
        if (router) router->push(path);
    };
    // No light switch is ever placed above the page.
    s.dimmed = [] { return false; };
    s.recognizers = DateTimeRecognizers::of(engine);
    s.hourCycle = HourCycle::of();
    DIContainer* container = &c;
    s.makeDueDateViewModel = [container] { return container->get<DueDateSelectionViewModel>(); };
    s.makeLabelsViewModel = [container] { return container->get<LabelSelectionViewModel>(); };
    s.makeUsersViewModel = [container] { return container->get<UserSelectionViewModel>(); };
    return s;
}

}  // namespace quillane
