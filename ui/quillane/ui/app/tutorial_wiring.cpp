/*
 * Puts the coachmark conductor on a window's root and connects it by callbacks: its state reports
 * start, cancellation and completion, which become analytics events, and completion also goes back
 * to the tutorial's view model. One update closure decides whether the conductor is enabled; it
 * runs on changes of the flag cache and of the tutorial, and once during setup. The closures hold
 * those two weakly and the conductor through a QPointer, and both listeners are removed when the
 * conductor is destroyed. The signed-in page gets a stage of its own, which asks for the active
 * coachmark through the page.
 */
#include "ui/quillane/ui/app/tutorial_wiring.h"

#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_stage.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_analytics_event.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/navigation/back_button_handler.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPointer>
#include <QWidget>

namespace quillane {

CoachmarkConductor* installInAppTutorial(QWidget* windowRoot, DIContainer& container, std::shared_ptr<InAppTutorialViewModel> tutorial,
                                         BackButtonHandler& back) {
    // May be null: the events are then dropped, and the tutorial works as before.
    auto track = container.maybeGet<TrackEventUseCase>();
    auto send = [track](AnalyticsEvent event) {
        if (track) startHeld(track, std::move(event));
    };
    CoachmarkOverlayState::Params params;
    params.marchingOrder = CoachmarkKeys::marchingOrder(zyn::hostPlatform().operatingSystem == QStringLiteral("macos"));
    params.onStarted = [send] { send(InAppTutorialAnalyticsEvent::tutorialStarted()); };
    params.onCanceled = [send](const CoachmarkKey& key) { send(InAppTutorialAnalyticsEvent::tutorialCanceled(key)); };
    // Weak, so the conductor's callbacks do not keep the view model alive; a completion after it
    // is gone still reaches analytics.
    std::weak_ptr<InAppTutorialViewModel> completing = tutorial;
    params.onCompleted = [send, completing] {
        if (auto t = completing.lock()) t->completedTutorial();
        send(InAppTutorialAnalyticsEvent::tutorialCompleted());
    };
    // A plain pointer, so the handler must live as long as the conductor can call this.
    BackButtonHandler* handler = &back;
    params.setBackDisabled = [handler](bool disabled) { handler->backDisabled = disabled; };
    auto* conductor = new CoachmarkConductor(windowRoot, std::move(params));
    QPointer<CoachmarkConductor> guarded(conductor);

    auto* stage = new CoachmarkStage(windowRoot, [guarded] {
        return guarded && CoachmarkKeys::useRootCoachmarkStage(guarded->state().activeCoachmark());
    });
    // The scrim is the theme's.
    QWidget* barrier = stage->barrier();
    auto scrim = [guarded, barrier] {
        if (guarded) guarded->state().setBarrierColor(zyn::QuillaneTheme::of(barrier).colorScheme().scrim);
    };
    zyn::QuillaneTheme::depend(barrier, scrim);
    scrim();

    // Enabled while the flag is on (read from the cache, so a change counts at once) and the
    // tutorial runs.
    auto flags = container.maybeGet<FeatureFlagsCache>();
    std::weak_ptr<FeatureFlagsCache> weakFlags = flags;
    std::weak_ptr<InAppTutorialViewModel> weakTutorial = tutorial;
    // With no cache in the container the weak pointer is empty, so the conductor stays disabled.
    auto update = [guarded, weakFlags, weakTutorial] {
        auto f = weakFlags.lock();
        auto t = weakTutorial.lock();
        if (guarded) guarded->setEnabled(f && t && f->getValue(feature_flags::inAppTutorial) && t->running());
    };
    // 0 stands for "no listener" and is tested again at removal. The tutorial has no such test: it
    // must not be null.
    const auto flagsListener = flags ? flags->addListener(update) : 0;
    const auto tutorialListener = tutorial->addListener(update);
    QObject::connect(conductor, &QObject::destroyed, [weakFlags, weakTutorial, flagsListener, tutorialListener] {
        if (auto f = weakFlags.lock(); f && flagsListener) f->removeListener(flagsListener);
        if (auto t = weakTutorial.lock()) t->removeListener(tutorialListener);
    });
    // The listeners only tell of later changes, so the starting state is worked out here.
    update();
    return conductor;
}

void installInnerCoachmarkStage(QWidget* signedInPage) {
    new CoachmarkStage(signedInPage, [signedInPage] {
        return CoachmarkKeys::useInnerTopMostCoachmarkStage(CoachmarkConductor::activeCoachmark(signedInPage));
    });
}

}  // namespace quillane
