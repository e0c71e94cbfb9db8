#include "ui/zyn_native_extensions/long_press_handler.h"

#include "ui/zyn_native_extensions/long_press_session.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"

namespace zyn {
namespace {

using drag_interaction::DragInteractionSession;
using drag_interaction::OverlayWidget;

// One running interaction: held until its session reports its end.
struct Interaction {
    std::shared_ptr<DragInteractionSession> session;
    std::shared_ptr<OverlayWidget> overlay;
    kit::Completer<void> done;
};

QCoro::Task<> holdUntilDone(std::shared_ptr<Interaction> interaction) {
    co_await interaction->done.future();
    // The session is still reporting its end on this stack: it goes from the event loop.
    auto timer = std::make_shared<std::shared_ptr<kit::Timer>>();
    *timer = kit::currentTimers().startTimer(kit::Micros(0), [interaction, timer]() mutable {
        interaction.reset();
        timer->reset();
    });
}

QCoro::Task<std::shared_ptr<SingleDrag>> prepare(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer, QPointF position,
                                                 QCoro::Task<std::optional<TouchMenuAnswer>> asked) {
    std::optional<TouchMenuAnswer> answer = co_await std::move(asked);
    if (!answer) co_return std::shared_ptr<SingleDrag>();
    LongPressSession& scope = LongPressSession::of(engine);
    scope.addCleanup([lift = answer->liftImage, preview = answer->previewImage] {
        if (lift.snapshot) lift.dispose();
        if (preview && preview->snapshot) preview->dispose();
    });
    if (!context || !context->window() || !context->isVisible() || !answer->liftImage.snapshot) {
        // No interaction: the screen learns at once that its menu has gone.
        if (answer->callbacks.onHide) answer->callbacks.onHide(MenuResult{});
        co_return std::shared_ptr<SingleDrag>();
    }

    auto interaction = std::make_shared<Interaction>();
    std::weak_ptr<Interaction> weak = interaction;
    drag_interaction::Configuration configuration;
    configuration.menu = answer->callbacks;
    configuration.onDone = [weak] {
        if (auto i = weak.lock()) i->done.complete();
    };
    drag_interaction::OverlayContent content;
    content.primary = {answer->liftImage, answer->liftImage.retain()};
    content.preview = answer->previewImage;
    content.menu = answer->menu;
    content.dark = answer->dark;
    auto session = std::make_shared<std::weak_ptr<DragInteractionSession>>();
    kit::OverlayHost& host = kit::WindowContext::of(context->window()).overlay();
    interaction->overlay = OverlayWidget::show(
        &host, std::move(content),
        [session](QPointF at, int finger) -> std::shared_ptr<SingleDrag> {
            auto s = session->lock();
            return s ? s->createDragForMenu(at, finger) : nullptr;
        },
        [session] {
            if (auto s = session->lock()) s->cancel();
        });
    interaction->session = std::make_shared<DragInteractionSession>(std::move(configuration), interaction->overlay,
                                                                    [&engine] { return MultiTouchDetector::isMultiTouchActive(engine); });
    *session = interaction->session;
    // The long-press scope stays open until the session has ended.
    kit::startDetached(scope.extend(holdUntilDone(interaction)));
    co_return interaction->session->intoDrag(position, pointer);
}

}  // namespace

std::shared_ptr<SingleDrag> touchMenuGestureForPosition(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer,
                                                        QPointF position, const TouchMenuQuestion& question) {
    LongPressSession& scope = LongPressSession::of(engine);
    if (scope.depth() > 0 || !question) return nullptr;
    return scope.run([&]() -> std::shared_ptr<SingleDrag> {
        return DelayedDrag::start(scope.extend(prepare(engine, context, pointer, position, question(position))));
    });
}

}  // namespace zyn
