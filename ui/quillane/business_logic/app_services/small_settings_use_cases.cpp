/*
 * Forwards small settings between callers and the two repositories that hold them, dropping
 * repeated values from the watched streams. The coroutines first copy their repository pointer, so
 * the repository outlives the use case while a call is suspended.
 */
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/analytics/app_service_events.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

kit::Stream<bool> WatchShowCoverImageUseCase::call() const { return kit::distinct(settings_->watchShowCoverImage()); }

void ToggleShowCoverImageUseCase::call() const {
    // Read once, before the write starts, so event and stored value agree: shown gives the hide
    // event and stores false.
    const bool shown = settings_->showCoverImage();
    startHeld(trackEvent_, shown ? CoverImageAnalyticsEvents::hide() : CoverImageAnalyticsEvents::show());
    kit::startDetached(settings_->updateShowCoverImage(!shown));
}

QCoro::Task<DialogSet> GetDoNotShowAgainDialogsUseCase::call() const {
    auto settings = settings_;
    co_return co_await settings->getDoNotShowAgainDialogs();
}

QCoro::Task<> AddDoNotShowAgainDialogUseCase::call(DoNotShowAgainDialogType type) const {
    auto settings = settings_;
    co_await settings->addDoNotShowAgainDialog(type);
}

kit::Stream<QSet<QString>> WatchDisabledSpacesUseCase::call() const {
    // The set is built before repeats are dropped, so [a, b] followed by [b, a] emits once;
    // comparing the lists would emit twice.
    return kit::distinct(kit::map(spaces_->watchDisabledSpaces(), [](const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }));
}

QCoro::Task<> SetDisabledSpacesUseCase::store(QStringList ids) const {
    auto spaces = spaces_;
    co_await spaces->setDisabledSpaces(std::move(ids));
}

}  // namespace quillane
