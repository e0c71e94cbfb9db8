/*
 * Turns a finger held on a host widget into a lifted picture with a menu, a drag, or both. Touch
 * points come from the window's touch router into touchPoint, which feeds the delayed recogniser;
 * its start callback calls touchMenuGestureForPosition, which returns a DelayedDrag at once while
 * prepare awaits the answer and builds the overlay and the session. The engine's LongPressSession
 * is the shared state: its depth refuses a second interaction, and its clean-up disposes the
 * answer's images. menuConfiguration is a separate path that hands the menu and pictures to the
 * menu context instead of an overlay.
 */
#include "ui/zyn_native_extensions/long_press_handler.h"

#include "ui/zyn_native_extensions/fake_drag_session.h"
#include "ui/zyn_native_extensions/long_press_session.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/touch_router.h"
#include "kit/widgets/window_context.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace zyn {
namespace {

using drag_interaction::DragInteractionSession;
using drag_interaction::OverlayWidget;

// One running interaction: held until its session reports its end.
struct Interaction {
    std::shared_ptr<DragInteractionSession> session;
    std::shared_ptr<OverlayWidget> overlay;
    // Completed by the configuration's onDone; holdUntilDone waits on it, and the long-press scope
    // waits with it.
    kit::Completer<void> done;
};

// Owns the interaction through its by-value parameter, so the session and the overlay outlive
// prepare, whose own callbacks hold just weak pointers to them.
QCoro::Task<> holdUntilDone(std::shared_ptr<Interaction> interaction) {
    co_await interaction->done.future();
    // The session is still reporting its end on this stack: it goes from the event loop.
    auto timer = std::make_shared<std::shared_ptr<kit::Timer>>();
    *timer = kit::currentTimers().startTimer(kit::Micros(0), [interaction, timer]() mutable {
        // The callback captures the holder of its own timer, which keeps the timer alive until it
        // fires; emptying the holder ends that circle.
        interaction.reset();
        timer->reset();
    });
}

// Awaits the answer, then builds the overlay and the session and returns the session's drag, to
// which DelayedDrag forwards; an empty pointer means there is no drag. The pointers are taken by
// value because the coroutine outlives its caller's frame; the engine is a reference and must
// outlive the coroutine.
QCoro::Task<std::shared_ptr<SingleDrag>> prepare(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer, QPointF position,
                                                 QCoro::Task<std::optional<TouchMenuAnswer>> asked, std::shared_ptr<FakeDragSession> dragSession) {
    std::optional<TouchMenuAnswer> answer = co_await std::move(asked);
    if (!answer) co_return std::shared_ptr<SingleDrag>();
    LongPressSession& scope = LongPressSession::of(engine);
    // Registered before the checks below, so the images are released even when no session starts.
    // The list runs once the scope's depth is back at zero, which holdUntilDone delays until the
    // interaction has ended.
    scope.addCleanup([lift = answer->liftImage, preview = answer->previewImage, drag = answer->dragImage, companions = answer->companions] {
        if (lift.snapshot) lift.dispose();
        if (preview && preview->snapshot) preview->dispose();
        if (drag && drag->snapshot) drag->dispose();
        for (const TargetedWidgetSnapshot& companion : companions)
            if (companion.snapshot) companion.dispose();
    });
    // The widget may have been destroyed during the await, which empties the QPointer, or hidden,
    // or left without a window.
    if (!context || !context->window() || !context->isVisible() || !answer->liftImage.snapshot) {
        // No interaction: the screen learns at once that its menu has gone.
        if (answer->callbacks.onHide) answer->callbacks.onHide(MenuResult{});
        if (answer->onDone) answer->onDone();
        co_return std::shared_ptr<SingleDrag>();
    }

    auto interaction = std::make_shared<Interaction>();
    // The session's configuration keeps onDone and the interaction owns the session: a strong
    // pointer in that callback would close a cycle and neither would be freed.
    std::weak_ptr<Interaction> weak = interaction;
    drag_interaction::Configuration configuration;
    // An item that only drags lifts without a menu.
    if (answer->menu) configuration.menu = answer->callbacks;
    configuration.beginDrag = answer->beginDrag;
    // What a drag area's configuration provider watches: the turn into a drag and its end.
    configuration.onBeginDragging = [dragSession] { dragSession->beginDragging(); };
    configuration.onCancelDragging = [dragSession] { dragSession->cancelDragging(); };
    configuration.onDone = [weak, told = answer->onDone] {
        // The answer hears the end before the completer wakes holdUntilDone, so while the scope is
        // still open.
        if (told) told();
        if (auto i = weak.lock()) i->done.complete();
    };
    drag_interaction::OverlayContent content;
    const bool ownDragImage = answer->dragImage && answer->dragImage->snapshot;
    // Without a drag picture of its own the item uses the lifted picture for both looks, the
    // second use taken through retain().
    content.primary = {answer->liftImage, ownDragImage ? *answer->dragImage : answer->liftImage.retain()};
    for (const TargetedWidgetSnapshot& companion : answer->companions)
        if (companion.snapshot) content.secondary.push_back({companion, companion.retain()});
    content.preview = answer->previewImage;
    content.menu = answer->menu;
    content.dark = answer->dark;
    content.paintImage = answer->paintImage;
    // The overlay's callbacks need the session, and the session's constructor needs the overlay.
    // Both callbacks share this holder, which is filled once the session exists; until then a drag
    // from the menu gets null and a cancel does nothing. The pointer inside is weak because the
    // session is given the overlay that keeps the callbacks.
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
    // A second finger on the window (anywhere: on the menu's background too) keeps the held one
    // from pulling the row into a drag, as does one a multi-touch detector of the engine follows.
    const QPointer<QWidget> window = context->window();
    interaction->session = std::make_shared<DragInteractionSession>(std::move(configuration), interaction->overlay, [&engine, window] {
        // The held finger counts as one itself, so a count of 2 is the first that answers true.
        return MultiTouchDetector::isMultiTouchActive(engine) || (window && kit::TouchRouter::of(window).pointsDown() > 1);
    });
    *session = interaction->session;
    // The long-press scope stays open until the session has ended.
    kit::startDetached(scope.extend(holdUntilDone(interaction)));
    co_return interaction->session->intoDrag(position, pointer);
}

// The drag a long press drives, telling the window's pointer arena at recognition that the
// press is no tap any more (a finger lifted before then still taps the content).
class TapRejectingDrag final : public SingleDrag {
public:
    // The inner drag must not be null, since the methods call it untested; the detector checks it
    // before wrapping.
    TapRejectingDrag(std::shared_ptr<SingleDrag> inner, QPointer<QWidget> host) : inner_(std::move(inner)), host_(std::move(host)) {}
    void update(const SingleDragUpdateDetails& details) override { inner_->update(details); }
    void end(const SingleDragEndDetails& details) override { inner_->end(details); }
    void cancel() override { inner_->cancel(); }
    void longPressRecognized() override {
        // The host may be gone by the time of recognition, or have no window context; the inner
        // drag is told in either case.
        if (host_)
            if (auto* context = kit::WindowContext::find(host_)) context->pointerArena().rejectTaps();
        inner_->longPressRecognized();
    }

private:
    std::shared_ptr<SingleDrag> inner_;
    QPointer<QWidget> host_;
};

}  // namespace

// Answers at once although the menu is not known yet: the returned DelayedDrag keeps the finger's
// recognition, end or cancel until prepare yields the real drag. Null tells the recogniser that
// nothing starts here.
std::shared_ptr<SingleDrag> touchMenuGestureForPosition(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer,
                                                        QPointF position, const TouchMenuQuestion& question) {
    LongPressSession& scope = LongPressSession::of(engine);
    // A menu closed a moment ago may still be fading: its interaction ends now, so a hold begun
    // during the fade opens its own menu (else the hold went by as a tap on what it was on).
    if (scope.depth() > 0 && question && context)
        if (const auto fading = OverlayWidget::shownIn(context->window()); fading && fading->hiding()) fading->finishHiding();
    // The depth is read again because finishHiding may have closed the old scope on this stack: at
    // 0 the new press goes on, at 1 it still gets null.
    if (scope.depth() > 0 || !question) return nullptr;
    return scope.run([&]() -> std::shared_ptr<SingleDrag> {
        auto dragSession = FakeDragSession::create(scope);
        // run holds the scope open for this synchronous part and extend for the task, so the depth
        // does not fall to zero between them. The question is called here, before the function
        // returns, so the reference to it is not needed later.
        return DelayedDrag::start(scope.extend(prepare(engine, context, pointer, position, question(position), std::move(dragSession))));
    });
}

// ---- TouchMenuDetector ----

TouchMenuDetector::TouchMenuDetector(kit::EngineInstance& engine, QWidget* host, MenuProvider menuProvider, PermissionTest allow)
    : QObject(host), engine_(engine), host_(host), menuProvider_(std::move(menuProvider)), allow_(std::move(allow)) {
    std::weak_ptr<bool> alive = alive_;
    longPress_ = std::make_unique<SingleDragDelayedGestureRecognizer>(
        [this, alive](QPointF globalPosition) -> std::shared_ptr<SingleDrag> {
            // The callback delivers a position without a finger id, so the id comes from the
            // recogniser's accepted pointer; with none there is nothing to drive.
            if (alive.expired() || !host_ || !longPress_->acceptedPointer()) return nullptr;
            QPointer<TouchMenuDetector> self(this);
            auto drag = touchMenuGestureForPosition(engine_, host_, *longPress_->acceptedPointer(), globalPosition,
                                                    [self](QPointF at) -> QCoro::Task<std::optional<TouchMenuAnswer>> {
                                                        // A coroutine lambda reads its captures from the
                                                        // lambda object, and this temporary dies with the
                                                        // expression, so it captures nothing. The enclosing
                                                        // lambda is no coroutine; it passes on the member's
                                                        // task.
                                                        if (!self) return []() -> QCoro::Task<std::optional<TouchMenuAnswer>> { co_return std::nullopt; }();
                                                        return self->menuAt(at);
                                                    });
            if (!drag) return nullptr;
            return std::make_shared<TapRejectingDrag>(std::move(drag), host_);
        },
        [this](QPointF globalPosition) { return !allow_ || allow_(globalPosition); });
    host->installEventFilter(this);
    // A host that is already visible may get no further Show event, so it is followed right away.
    if (host->isVisible()) follow();
}

TouchMenuDetector::~TouchMenuDetector() {
    // The router's registration is let go before the recogniser that its callback feeds, so the
    // callback does not meet a destroyed one.
    recognizer_.reset();
    longPress_.reset();
    alive_.reset();
}

bool TouchMenuDetector::eventFilter(QObject* watched, QEvent* event) {
    // A widget moved to another window is hidden and must be shown again, so Show is the moment to
    // look at its window anew. The filter returns false and the host still gets the event.
    if (watched == host_ && event->type() == QEvent::Show) follow();
    return false;
}

void TouchMenuDetector::follow() {
    // Repeated shows in the same window end here, so a press in progress is not cancelled and the
    // registration stays as it is.
    if (!host_ || (recognizer_ && window_ == host_->window())) return;
    // Moved to another window: a press followed there is over.
    longPress_->cancel();
    window_ = host_->window();
    recognizer_ = kit::TouchRouter::of(host_).addRecognizer(host_, [this](const kit::TouchPointEvent& point) {
        touchPoint(int(point.kind), point.id, point.globalPosition, point.timestamp);
    });
}

void TouchMenuDetector::touchPoint(int kind, int id, QPointF globalPosition, quint64 timestamp) {
    using Kind = kit::TouchPointEvent::Kind;
    // Empty while no press is followed. An empty optional equals no id, so the tests below drop
    // moves and releases then, as they do for another finger: with 3 followed, a move of 5 changes
    // nothing.
    const auto followed = longPress_->acceptedPointer();
    // A timestamp of 0 counts as no time given.
    const std::optional<quint64> at = timestamp ? std::optional<quint64>(timestamp) : std::nullopt;
    switch (Kind(kind)) {
    case Kind::down:
        // One finger at a time; a second finger on the host leaves the first one's press.
        if (!followed) longPress_->addPointer(id, globalPosition, at);
        break;
    case Kind::move:
        if (followed == id) longPress_->move(globalPosition);
        break;
    case Kind::up:
        if (followed == id) longPress_->release(QPointF(), at);
        break;
    case Kind::cancel:
        if (followed == id) longPress_->cancel();
        // Outside the id test above, so the callback also hears of a cancelled finger that was not
        // the followed one.
        if (cancelled_) {
            // A copy: what it calls may set another.
            const auto cancelled = cancelled_;
            cancelled();
        }
        break;
    }
}

std::optional<TargetedWidgetSnapshot> TouchMenuDetector::pictureOf(QWidget& widget) { return pictureOf(widget, widget.rect()); }

// Renders the window rather than the widget, then returns the picture with its rectangle in window
// coordinates.
std::optional<TargetedWidgetSnapshot> TouchMenuDetector::pictureOf(QWidget& widget, QRect part) {
    QWidget* window = widget.window();
    // Clipped to the widget: a part 20 wide starting at x = 90 of a 100 wide widget leaves 10. A
    // part wholly outside becomes empty and gives no picture.
    part &= widget.rect();
    if (!window || part.isEmpty()) return std::nullopt;
    // The widget as it shows, with what its ancestors paint behind it (the page's colour).
    const QRect inWindow(widget.mapTo(window, part.topLeft()), part.size());
    const double ratio = widget.devicePixelRatioF();
    // Rounded up so that a fractional ratio does not cut the last pixels: 101 logical units at
    // 1.25 make 126.25, so 127.
    QImage image(QSize(int(std::ceil(inWindow.width() * ratio)), int(std::ceil(inWindow.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, so the fill must come before the render.
    image.fill(window->palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        // The region's top-left corner lands at the image's origin. DrawChildren brings in the
        // widget itself where it is a child of the window.
        window->render(&painter, QPoint(), QRegion(inWindow), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return TargetedWidgetSnapshot{std::make_shared<WidgetSnapshot>(std::move(image)), QRectF(inWindow)};
}

// Asks the provider for the menu, finds who can start a drag and gathers the pictures. Once the
// request exists, the exits without an answer release its notifiers and end the touch, because no
// session will do so.
QCoro::Task<std::optional<TouchMenuAnswer>> TouchMenuDetector::menuAt(QPointF globalPosition) {
    std::weak_ptr<bool> alive = alive_;
    if (allow_ && !allow_(globalPosition)) co_return std::nullopt;
    auto request = std::make_shared<MenuRequest>();
    request->location = globalPosition;
    // Leaves out onTouchEnded, which is told after the hide and disposed in endTouch.
    auto release = [request] {
        request->onShowMenu.dispose();
        request->onHideMenu.dispose();
        request->onPreviewAction.dispose();
    };
    // No interaction for this request: the screen hears that it has ended, then nothing more.
    auto endTouch = [request] {
        request->onTouchEnded.notify();
        request->onTouchEnded.dispose();
    };
    std::shared_ptr<const Menu> menu;
    try {
        auto provided = menuProvider_(request);
        menu = co_await std::move(provided);
    } catch (...) {
        // The notifiers are let go first, then the exception passes on to prepare, which awaits
        // this task.
        release();
        endTouch();
        throw;
    }
    // No menu there: a host that drags still lifts, to be pulled away.
    if (menu && menu->children().empty()) menu.reset();
    drag_interaction::Configuration::BeginDrag starter = dragStarter_;
    // Remembers which ancestor gave the starter, so that the companions come from the same one.
    TouchDragSource* source = nullptr;
    // Climbs until a starter is found; a source with an empty one is passed over, and the next
    // failed cast sets source back to null. So when a starter is set, a null source means it is
    // the detector's own.
    for (QWidget* w = host_ ? host_->parentWidget() : nullptr; w && !starter; w = w->parentWidget())
        if ((source = dynamic_cast<TouchDragSource*>(w))) starter = source->touchDragStarter();
    if ((!menu && !starter) || alive.expired() || !host_ || !host_->isVisible()) {
        release();
        endTouch();
        co_return std::nullopt;
    }
    std::optional<TargetedWidgetSnapshot> lift = liftBuilder_ ? liftBuilder_(*host_) : pictureOf(*host_);
    // Nothing to lift: the builder declined, or the host has an empty rectangle.
    if (!lift) {
        // The screen learns that its menu closed.
        request->hideResult = MenuResult{};
        request->onHideMenu.notify();
        release();
        endTouch();
        co_return std::nullopt;
    }
    TouchMenuAnswer answer;
    answer.liftImage = std::move(*lift);
    if (previewBuilder_) answer.previewImage = previewBuilder_(*host_);
    if (starter && dragPictureBuilder_) answer.dragImage = dragPictureBuilder_(*host_);
    // Null for a host that just drags; prepare then leaves the configuration without menu
    // callbacks.
    answer.menu = std::move(menu);
    answer.dark = isDark();
    answer.paintImage = menuImages_;
    // The items that drag with this one, only where a drag can start.
    if (starter) answer.companions = source ? source->touchDragCompanions() : companions_ ? companions_() : std::vector<TargetedWidgetSnapshot>{};
    // Moved from last, as the tests above still need it.
    answer.beginDrag = std::move(starter);
    // Without a menu no hide comes: the request's notifiers go with the interaction.
    answer.onDone = [release, endTouch] {
        release();
        endTouch();
    };
    answer.callbacks.onShow = [request] { request->onShowMenu.notify(); };
    answer.callbacks.onPreviewAction = [request] { request->onPreviewAction.notify(); };
    // These callbacks hold the request and not the detector, so they work after it has gone. The
    // notifier is disposed after its listeners have been told.
    answer.callbacks.onHide = [request, release](MenuResult result) {
        request->hideResult = result;
        request->onHideMenu.notify();
        release();
    };
    co_return std::move(answer);
}

bool TouchMenuDetector::isDark() const {
    if (dark_) return dark_();
    // Lightness runs from 0 to 255: a grey of 40 counts as dark, one of 240 does not. Without a
    // host the look is light.
    return host_ && host_->palette().color(QPalette::Window).lightness() < 128;
}

MenuSerializationOptions TouchMenuDetector::serializationOptions(bool dark, double devicePixelRatio) {
    IconTheme theme;
    theme.size = 24;
    theme.fill = 0;
    theme.weight = 400;
    theme.grade = 0;
    theme.opticalSize = 48;
    theme.color = QColor::fromRgba(dark ? 0xFFF0F0F0 : 0xFF090909);
    // Copied after the common values are set, so the two themes differ in colour alone.
    IconTheme destructive = theme;
    destructive.color = QColor::fromRgba(dark ? 0xFFFF453A : 0xFFFF3B2F);
    return MenuSerializationOptions{theme, destructive, devicePixelRatio};
}

// Gathers the menu and pictures as menuAt does, registers the menu with the menu context and ties
// the request's notifiers to the configuration's id. A menu with items is required here; a drag
// starter alone does not count.
QCoro::Task<std::optional<MobileMenuConfiguration>> TouchMenuDetector::menuConfiguration(MobileMenuConfigurationRequest request) {
    std::weak_ptr<bool> alive = alive_;
    if (allow_ && !allow_(request.location)) co_return std::nullopt;
    auto menuRequest = std::make_shared<MenuRequest>();
    menuRequest->location = request.location;
    auto release = [menuRequest] {
        menuRequest->onShowMenu.dispose();
        menuRequest->onHideMenu.dispose();
        menuRequest->onPreviewAction.dispose();
    };
    std::shared_ptr<const Menu> menu;
    try {
        auto provided = menuProvider_(menuRequest);
        menu = co_await std::move(provided);
    } catch (...) {
        release();
        throw;
    }
    // The provider may have suspended for long, so alive is tested before host_, a member of a
    // detector that may be gone.
    if (!menu || menu->children().empty() || alive.expired() || !host_ || !host_->isVisible()) {
        release();
        co_return std::nullopt;
    }
    std::optional<TargetedWidgetSnapshot> lift = liftBuilder_ ? liftBuilder_(*host_) : pictureOf(*host_);
    if (!lift) {
        menuRequest->hideResult = MenuResult{};
        menuRequest->onHideMenu.notify();
        release();
        co_return std::nullopt;
    }
    std::optional<TargetedWidgetSnapshot> preview;
    if (previewBuilder_) preview = previewBuilder_(*host_);
    // Look and pixel ratio are read before the next awaits, while the host is known to exist.
    const MenuSerializationOptions options = serializationOptions(isDark(), host_->devicePixelRatioF());
    MenuContext* context = co_await MenuContext::instance(engine_);
    std::shared_ptr<NativeMenuHandle> handle;
    // The detector or its host may have gone during the wait for the context; the handle then
    // stays empty and the branch below gives the pictures back.
    if (!alive.expired() && host_) {
        auto registering = context->registerMenu(menu, options);
        handle = co_await std::move(registering);
    }
    MenuContextDelegate* delegate = context->delegate();
    // No callback has been registered yet, so what was acquired so far is disposed here.
    if (!handle || !delegate) {
        if (handle) handle->dispose();
        lift->dispose();
        if (preview) preview->dispose();
        release();
        co_return std::nullopt;
    }
    const std::int64_t id = request.configurationId;
    // The callback's copy of the handle keeps it until the menu hides; it is disposed after the
    // listeners have heard the result.
    delegate->registerOnHideCallback(id, [menuRequest, handle, release](MenuResult result) {
        menuRequest->hideResult = result;
        menuRequest->onHideMenu.notify();
        handle->dispose();
        release();
    });
    delegate->registerOnShowCallback(id, [menuRequest] { menuRequest->onShowMenu.notify(); });
    delegate->registerPreviewActionCallback(id, [menuRequest] { menuRequest->onPreviewAction.notify(); });
    MobileMenuConfiguration configuration{id, std::move(*lift), preview ? preview->snapshot : nullptr, handle};
    co_return std::move(configuration);
}

}  // namespace zyn
