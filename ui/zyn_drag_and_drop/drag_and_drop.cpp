/*
 * Connects widgets to native drag and drop in both directions. For dragging, a press or held
 * finger on a draggable view collects the enclosing item and its companions, awaits their data and
 * pictures, converts them and hands them to the engine's drag context. For dropping, a per-engine
 * registry keeps the native format list current, turns each native position into an inside-out
 * path of targets, and tells regions and monitors what happens there. Much of this runs in
 * coroutines that widgets may not outlive, so weak pointers and tokens are checked after awaits.
 * The contexts start asynchronously, and no drag starts until the drag context is ready.
 */
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include "ui/zyn_native_extensions/fake_drag_session.h"
#include "ui/zyn_native_extensions/long_press_session.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/root_window.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zyn::dnd {

namespace {

QWidget* rootOf(kit::EngineInstance& engine) { return qobject_cast<QWidget*>(kit::rootWindowOf(engine).widget.data()); }

// Gives the child the parent's whole area, so a point has the same coordinates in both. The press
// watching in DraggableWidget builds on that. A missing child is ignored.
void fill(QWidget* self, QWidget* child) {
    if (child) child->setGeometry(self->rect());
}

// A position on the physical pixel grid: halves away from zero.
QPointF snapped(QPointF position, double ratio) {
    // Scales to device pixels, rounds, and scales back. At a ratio of 2, x = 10.3 becomes 20.6,
    // rounds to 21 and comes back as 10.5, a position that exists on the screen's grid.
    return QPointF(std::round(position.x() * ratio) / ratio, std::round(position.y() * ratio) / ratio);
}

// The widgets under a window position, from the innermost outwards (the root itself excluded).
std::vector<QWidget*> hitPath(QWidget* root, QPointF location) {
    std::vector<QWidget*> path;
    if (!root) return path;
    // childAt gives the deepest visible child at the point, or null where only the root itself
    // lies there. The loop then climbs the parents, so a bare spot of the window yields an empty
    // path.
    for (QWidget* w = root->childAt(location.toPoint()); w && w != root; w = w->parentWidget()) path.push_back(w);
    return path;
}

// The configuration as the native side takes it: each item's data provider built, registered
// and tied to its data-writer item (which hears when the native side releases it), then the
// items with their pictures and local data.
// Until the drag that runs in `session` has ended.
QCoro::Task<> dragEnded(std::shared_ptr<DragSession> session) {
    // A session that has already ended may send no further notice, so waiting on it could hang.
    if (session->dragCompleted()) co_return;
    kit::Completer<void> ended;
    // The listener refers to the completer in this coroutine's frame, which exists for as long as
    // the coroutine is suspended. The listener is removed once the wait is over, before the frame
    // goes.
    const auto listener = session->dragCompletedChanged().addListener([&ended] {
        if (!ended.isCompleted()) ended.complete();
    });
    co_await ended.future();
    session->dragCompletedChanged().removeListener(listener);
}

QCoro::Task<zyn::DragConfiguration> intoRaw(kit::EngineInstance& engine, const DragConfiguration& configuration) {
    std::vector<DataProvider> built;
    // All providers are built in one go, ahead of the first await.
    for (const auto& entry : configuration.items) built.push_back(entry.item.item->asDataProvider());
    DataProviderManager& providers = DataProviderManager::of(engine);
    std::vector<std::shared_ptr<DataProviderHandle>> handles;
    // Registration goes one item at a time and appends in order, so handles[i] belongs to
    // configuration.items[i]. The loop that builds the native items pairs them by that index.
    for (std::size_t i = 0; i < built.size(); ++i) {
        auto registering = providers.registerProvider(std::move(built[i]));
        auto handle = co_await std::move(registering);
        // The release listener is attached before the item is told that it is registered, so
        // whatever reacts to the registration finds the release already wired up. On release the
        // item's listeners are told first, and only then are both of its notifiers disposed.
        handle->onDispose().addListener([item = configuration.items[i].item.item] {
            item->onDisposed().notify();
            item->onDisposed().dispose();
            item->onRegistered().dispose();
        });
        configuration.items[i].item.item->onRegistered().notify();
        handles.push_back(std::move(handle));
    }
    zyn::DragConfiguration native{{}, configuration.allowedOperations};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const TargetedWidgetSnapshot& image = configuration.items[i].image;
        const QImage& picture = image.snapshot->image();
        // The picture's own device pixel ratio goes along with its pixels, because the rect beside
        // it describes where the picture stands rather than how many pixels it has.
        native.items.push_back(zyn::DragItem{handles[i], TargetedImageData{ImageData::fromImage(picture, picture.devicePixelRatio()), image.rect},
                                             std::nullopt, configuration.items[i].item.localData});
    }
    co_return native;
}

// A drag's pictures are let go when it ends.
void disposeImagesWhenCompleted(const std::shared_ptr<DragSession>& session, DragConfiguration configuration) {
    auto done = std::make_shared<bool>(false);
    // The listener holds its own copy of the configuration, which keeps the pictures reachable
    // until the drag ends. The flag sits behind a shared pointer so that it can be changed from a
    // non-mutable lambda and is common to all copies of the listener. The first notice swaps false
    // for true and disposes; a later one reads true and returns.
    session->dragCompletedChanged().addListener([configuration = std::move(configuration), done] {
        if (std::exchange(*done, true)) return;
        configuration.disposeImages();
    });
}

// Answers the native side's questions about drags it begins, from the draggable views under a
// window location.
class PackageDragDelegate final : public DragContextDelegate {
public:
    explicit PackageDragDelegate(kit::EngineInstance& engine) : engine_(engine) {}

    // Walks outwards from the innermost widget and settles on the first draggable view that
    // accepts the location. Views that refuse are passed over, so an outer one may still answer.
    // No configuration is given when none accepts, when the view's items yield nothing, or when
    // the view is deleted while its data is awaited.
    QCoro::Task<std::optional<zyn::DragConfiguration>> getConfigurationForDragRequest(QPointF location,
                                                                                       std::shared_ptr<DragSession> session) override {
        QWidget* root = rootOf(engine_);
        for (QWidget* w : hitPath(root, location)) {
            auto* draggable = dynamic_cast<DraggableWidget*>(w);
            // The draggable test takes global positions, while the native side asks in window
            // coordinates.
            if (!draggable || !draggable->isLocationDraggable(root->mapToGlobal(location))) continue;
            QPointer<DraggableWidget> guard(draggable);
            auto asked = draggable->dragConfigurationForItems(draggable->items(), location, session);
            std::optional<DragConfiguration> configuration = co_await std::move(asked);
            if (!configuration) co_return std::nullopt;
            if (!guard) {
                // No drag will follow from here, so no end-of-drag notice would release these
                // pictures.
                configuration->disposeImages();
                co_return std::nullopt;
            }
            // Attached before the conversion is awaited, so a session that ends during the
            // conversion still releases its pictures.
            disposeImagesWhenCompleted(session, *configuration);
            auto converting = intoRaw(engine_, *configuration);
            co_return co_await std::move(converting);
        }
        co_return std::nullopt;
    }

    QCoro::Task<std::optional<std::vector<zyn::DragItem>>> getAdditionalItemsForLocation(QPointF location,
                                                                                         std::shared_ptr<DragSession>) override {
        for (QWidget* w : hitPath(rootOf(engine_), location))
            if (auto* draggable = dynamic_cast<DraggableWidget*>(w)) {
                // The innermost draggable view decides alone: if it has nothing to add, outer
                // views are not asked.
                if (auto items = draggable->additionalItems(draggable->items())) {
                    auto converting = intoRaw(engine_, DragConfiguration{std::move(*items), {}});
                    zyn::DragConfiguration native = co_await std::move(converting);
                    co_return std::move(native.items);
                }
                co_return std::nullopt;
            }
        co_return std::nullopt;
    }

    bool isLocationDraggable(QPointF location) override {
        QWidget* root = rootOf(engine_);
        // Only the innermost draggable view is asked, and its answer is final.
        for (QWidget* w : hitPath(root, location))
            if (auto* draggable = dynamic_cast<DraggableWidget*>(w)) return draggable->isLocationDraggable(root->mapToGlobal(location));
        return false;
    }

private:
    kit::EngineInstance& engine_;
};

// The engine's drag context once its first use has finished, with the package's delegate.
struct DragPackage {
    // Null until the setup coroutine has obtained the context and installed the delegate. The code
    // that starts drags tests it and starts none while it is null.
    DragContext* context = nullptr;
    bool begun = false;
    std::unique_ptr<PackageDragDelegate> delegate;
};

// Returns the engine's single package at once, possibly with its context still null. The first
// call starts the setup in the background; later calls only read the state.
DragPackage& dragPackageOf(kit::EngineInstance& engine) {
    DragPackage& package = engine.object<DragPackage>([] { return std::make_shared<DragPackage>(); });
    if (!package.begun) {
        package.begun = true;
        // The engine and package are passed as parameters, not captured. Parameters are copied
        // into the coroutine frame, whereas captures live in the temporary lambda, which is gone
        // after the first suspension.
        kit::startDetached([](kit::EngineInstance* engine, DragPackage* package) -> QCoro::Task<> {
            DragContext* context = co_await DragContext::instance(*engine);
            package->delegate = std::make_unique<PackageDragDelegate>(*engine);
            // The delegate is installed before the context is published in the package, so a drag
            // started through the package finds the delegate in place. The context receives a
            // plain pointer; the package keeps ownership.
            context->setDelegate(package->delegate.get());
            package->context = context;
            // Brings up the drop side for this engine as well; the result itself is not needed.
            co_await DropContext::instance(*engine);
        }(&engine, &package));
    }
    return package;
}

// Hover ends for the widgets under the mouse while a native drag owns it, as if the mouse had
// left the window.
void endHover(QWidget* window) {
    if (!window) return;
    // The widgets are collected before any event is sent, because a leave handler may delete
    // widgets or change the tree while it is being walked.
    std::vector<QWidget*> hovered;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->testAttribute(Qt::WA_UnderMouse)) hovered.push_back(w);
    // findChildren does not include the window itself, so it is added separately.
    if (window->testAttribute(Qt::WA_UnderMouse)) hovered.push_back(window);
    // Innermost first: a child's leave comes before its parent's.
    std::stable_sort(hovered.begin(), hovered.end(), [](QWidget* a, QWidget* b) { return b->isAncestorOf(a) && a != b; });
    // Weak pointers replace the plain ones before sending starts: one widget's leave handler may
    // delete another that is still waiting its turn.
    for (QPointer<QWidget> w : std::vector<QPointer<QWidget>>(hovered.begin(), hovered.end())) {
        if (!w) continue;
        // Cleared before the event goes out, so a handler that asks underMouse() already gets
        // false.
        w->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        // The widget is checked again because its own Leave handler may have deleted it. Only
        // widgets with hover events enabled receive the second event, whose position (-1, -1) lies
        // outside any widget.
        if (w && w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(), Qt::NoModifier);
            QCoreApplication::sendEvent(w, &hoverLeave);
        }
    }
}

}  // namespace

// Made on first use and the same object on each call. createItem asks the snapshotter for its
// picture under this key.
const SnapshotKey& dragSnapshotKey() {
    static const SnapshotKey key(QStringLiteral("Drag"));
    return key;
}

const SnapshotKey& liftSnapshotKey() {
    static const SnapshotKey key(QStringLiteral("Lift"));
    return key;
}

// Releases the pictures of a configuration that will not become a drag. For one that is handed on,
// disposeImagesWhenCompleted calls this at the end of the session instead. Entries without a
// snapshot are skipped.
void DragConfiguration::disposeImages() const {
    for (const auto& entry : items)
        if (entry.image.snapshot) entry.image.dispose();
}

// --- drag item -------------------------------------------------------------------------------

DragItemWidget::DragItemWidget(QWidget* child, Provider provider, AllowedOperations allowedOperations, Builder dragBuilder,
                               Builder liftBuilder, QWidget* parent)
    : QWidget(parent),
      snapshotter_(new WidgetSnapshotter(child, this)),
      provider_(std::move(provider)),
      allowedOperations_(std::move(allowedOperations)),
      dragBuilder_(std::move(dragBuilder)),
      liftBuilder_(std::move(liftBuilder)) {}

void DragItemWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, snapshotter_);
}

// Asks the provider for the data first and makes the picture only if there is an item, so a
// declined drag costs no snapshot. An empty result means that the provider declined, that the
// widget went away meanwhile, or that no picture could be made; callers simply leave such an item
// out.
QCoro::Task<std::optional<DragConfigurationItem>> DragItemWidget::createItem(QPointF position, std::shared_ptr<DragSession> session) {
    // The provider may take long enough for this widget to be deleted, so members are touched
    // again only after this pointer has been checked.
    QPointer<DragItemWidget> self(this);
    auto asked = provider_(DragItemRequest{std::move(session)});
    std::optional<DragItem> item = co_await std::move(asked);
    if (!item || !self || !snapshotter_) co_return std::nullopt;
    // The picture: the drag builder's view, or the child as it is, where it stands in the window.
    WidgetSnapshotter::Builder builder;
    if (dragBuilder_) builder = [this] { return dragBuilder_(snapshotter_->child()); };
    auto picturing = snapshotter_->getSnapshot(position, dragSnapshotKey(), std::move(builder));
    std::optional<TargetedWidgetSnapshot> image = co_await std::move(picturing);
    if (!image) co_return std::nullopt;
    co_return DragConfigurationItem{std::move(*item), std::move(*image)};
}

// --- draggable -------------------------------------------------------------------------------

DraggableWidget::DraggableWidget(kit::EngineInstance& engine, QWidget* child, IsLocationDraggable isLocationDraggable, ConfigurationHook hook,
                                 QWidget* parent)
    : QWidget(parent), engine_(engine), child_(child), isLocationDraggable_(std::move(isLocationDraggable)), hook_(std::move(hook)) {
    // The child becomes part of this view, and resizeEvent keeps it as large as the view.
    child_->setParent(this);
    // The child keeps its own presses (its taps, buttons and menus work); the presses it takes
    // itself are watched here too, so that a press on it that moves far enough drags the item.
    // What it leaves unhandled comes here as usual.
    child_->installEventFilter(this);
    // Called for its side effect: the contexts begin to start when the first draggable view is
    // made, which gives them time to be ready before a press arrives.
    dragPackageOf(engine_);
    // A finger held here lifts the item (no menu of its own) to be pulled into a drag.
    touch_ = new TouchMenuDetector(
        engine_, this, [](std::shared_ptr<MenuRequest>) -> QCoro::Task<std::shared_ptr<const Menu>> { co_return std::shared_ptr<const Menu>(); },
        [this](QPointF globalPosition) { return this->isLocationDraggable(globalPosition); });
    touch_->setDragStarter(touchDragStarter());
    touch_->setDragCompanions([this] { return touchDragCompanions(); });
}

// Pictures of the items that travel along with the held one. Index 0 is the view's own item, whose
// picture reaches startTouchDrag separately, so counting starts at 1. Hidden items and those
// without a picture are left out, so the result can be shorter than the item list.
std::vector<TargetedWidgetSnapshot> DraggableWidget::touchDragCompanions() {
    std::vector<TargetedWidgetSnapshot> pictures;
    const std::vector<DragItemWidget*> carried = items();
    for (std::size_t i = 1; i < carried.size(); ++i)
        if (carried[i]->isVisible())
            if (auto picture = TouchMenuDetector::pictureOf(*carried[i])) pictures.push_back(std::move(*picture));
    return pictures;
}

drag_interaction::Configuration::BeginDrag DraggableWidget::touchDragStarter() {
    QPointer<DraggableWidget> self(this);
    // The starter may be kept longer than the view, so it holds the view weakly and answers false
    // once the view is gone. In that case `done` is not called.
    return [self](QPointF globalPosition, int, std::optional<TargetedWidgetSnapshot> picture, std::function<void()> done) {
        return self && self->startTouchDrag(globalPosition, picture, std::move(done));
    };
}

// Hands a touch interaction over to a native drag. False means that the context is not ready, and
// `done` has not been called. True means that the hand-over has begun, though it may still end
// without a native drag; `done` then runs later and no more than once.
bool DraggableWidget::startTouchDrag(QPointF globalPosition, const std::optional<TargetedWidgetSnapshot>& picture, std::function<void()> done) {
    DragContext* context = dragPackageOf(engine_).context;
    if (!context) return false;
    auto session = context->newSession();
    lastSession_ = session;
    // The interaction ends at the drag's first move or its end (none started: at once).
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    // Shared by two listeners and by the early exit of the coroutine below. The stored function is
    // swapped for an empty one before it is called, so a second notice, even one raised from
    // inside the call, finds nothing to run.
    const auto finish = [once] {
        if (auto first = std::exchange(*once, {})) first();
    };
    session->locationChanged().addListener(finish);
    session->dragCompletedChanged().addListener(finish);
    // The global touch point is turned into window coordinates first, then put on the device pixel
    // grid.
    const QPointF position = snapped(window()->mapFromGlobal(globalPosition), devicePixelRatioF());
    std::optional<TargetedImageData> combined;
    if (picture && picture->snapshot) {
        const QImage& image = picture->snapshot->image();
        combined = TargetedImageData{ImageData::fromImage(image, image.devicePixelRatio()), picture->rect};
    }
    const std::vector<DragItemWidget*> dragged = items();
    // The configuration provider watches the interaction's drag session, which follows this one
    // once it runs; the long-press scope (and that session) lasts until the drop.
    LongPressSession& scope = LongPressSession::of(engine_);
    // There may be no such session; the provider is then given the real one, and there is nothing
    // to cancel on failure.
    const std::shared_ptr<FakeDragSession> fake = scope.dragSession();
    if (fake) fake->startDrag(session);
    // The scope lasts as long as the coroutine passed to extend, which is why the coroutine goes
    // on to wait for the end of the drag. The view is used directly only to make the first call;
    // after that await the weak token tells whether it still exists, and the remaining work uses
    // the other parameters.
    kit::startDetached(scope.extend([](DraggableWidget* self, std::weak_ptr<bool> alive, kit::EngineInstance* engine, DragContext* context,
                          std::vector<DragItemWidget*> dragged, QPointF position, std::shared_ptr<DragSession> session,
                          std::shared_ptr<FakeDragSession> fake, std::optional<TargetedImageData> combined,
                          std::function<void()> finish) -> QCoro::Task<> {
        auto asked = self->dragConfigurationForItems(std::move(dragged), position, fake ? fake->session() : session);
        std::optional<DragConfiguration> configuration = co_await std::move(asked);
        // A hand-over that ends in no native drag (no configuration, the view gone, a failure)
        // shows the provider the turn abandoned: an item dimmed for the drag comes back.
        const auto abandon = [&] {
            if (fake && !session->dragCompleted()) fake->cancelDragging();
        };
        if (!configuration || alive.expired()) {
            // A configuration may have arrived although the view is gone. Its pictures are
            // released here because the end-of-drag listener has not been attached yet.
            if (configuration) configuration->disposeImages();
            abandon();
            finish();
            co_return;
        }
        disposeImagesWhenCompleted(session, *configuration);
        try {
            auto converting = intoRaw(*engine, *configuration);
            zyn::DragConfiguration native = co_await std::move(converting);
            auto starting = context->startDrag(std::move(native), position, session, std::move(combined));
            co_await std::move(starting);
        } catch (...) {
            // The provider is shown the cancelled turn first, then the failure travels on
            // unchanged.
            abandon();
            throw;
        }
        // startDrag returning does not mean that the drag is over. Without this wait the
        // long-press scope would close while the item is still being carried.
        auto ending = dragEnded(session);
        co_await std::move(ending);
    }(this, alive_, &engine_, context, dragged, position, session, fake, std::move(combined), finish)));
    return true;
}

bool DraggableWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only events sent to the child itself count. A press that a deeper widget takes for itself is
    // not seen here.
    if (watched != child_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Mouse events that Qt makes from touch are left alone; touch has its own way into a drag
    // through the detector.
    if (mouse->source() != Qt::MouseEventNotSynthesized) return QWidget::eventFilter(watched, event);
    // Seen here without taking it from the child, and without sending it on to the parents: the
    // child fills this view, so the position is the same here. A press the child then leaves
    // unhandled comes here once more, which records it again at the same place.
    QMouseEvent here(type, child_->mapTo(this, mouse->position()), mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                     mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    // The handlers are called directly on a copy of the event. Whether they accept or ignore it
    // marks only the copy, so the child's own event is delivered as if nobody had looked.
    if (type == QEvent::MouseButtonPress) mousePressEvent(&here);
    else if (type == QEvent::MouseMove) mouseMoveEvent(&here);
    else mouseReleaseEvent(&here);
    return QWidget::eventFilter(watched, event);
}

DraggableWidget::~DraggableWidget() {
    // The child goes with this view's children, after this view's own members: what it is sent
    // meanwhile must not reach this filter.
    if (child_) child_->removeEventFilter(this);
}

void DraggableWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

// Finds the nearest enclosing DragItemWidget and puts it first, followed by the companions,
// without nulls or repeats. If the own item is A and the companions are A, B, null, B, the result
// is A, B. Callers rely on the first place: touch companions start after it, and the allowed
// operations start from it.
std::vector<DragItemWidget*> DraggableWidget::items() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* item = dynamic_cast<DragItemWidget*>(w)) {
            std::vector<DragItemWidget*> carried{item};
            if (companions_)
                for (DragItemWidget* companion : companions_())
                    if (companion && std::find(carried.begin(), carried.end(), companion) == carried.end()) carried.push_back(companion);
            return carried;
        }
    // Without an enclosing item there is nothing to drag, so the placement is treated as an error
    // in the caller's widget tree rather than as an empty list.
    throw kit::StateError(QStringLiteral("DraggableWidget must be placed inside a DragItemWidget"));
}

// Builds one configuration from several items. An item that declines or disappears is left out,
// and the rest still travel. There is no configuration if the items share no operation or none of
// them yields data.
QCoro::Task<std::optional<DragConfiguration>> DraggableWidget::dragConfigurationForItems(std::vector<DragItemWidget*> items, QPointF position,
                                                                                       std::shared_ptr<DragSession> session) {
    std::vector<DropOperation> allowed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto operations = items[i]->getAllowedOperations();
        if (i == 0) allowed = operations;
        else std::erase_if(allowed, [&](DropOperation op) { return std::find(operations.begin(), operations.end(), op) == operations.end(); });
    }
    // Checked before any provider is asked, so a drag that could not be dropped anywhere prepares
    // no data.
    if (items.empty() || allowed.empty()) co_return std::nullopt;
    DragConfiguration configuration{{}, allowed};
    // An item may go while an earlier one's data is awaited.
    std::vector<QPointer<DragItemWidget>> held(items.begin(), items.end());
    // The items are asked one after another, which keeps the configuration in the order of the
    // list.
    for (const QPointer<DragItemWidget>& item : held) {
        if (!item) continue;
        auto made = item->createItem(position, session);
        if (auto created = co_await std::move(made)) configuration.items.push_back(std::move(*created));
    }
    if (configuration.items.empty()) co_return std::nullopt;
    if (hook_) co_return hook_(std::move(configuration), session);
    co_return configuration;
}

// Only records where a drag could begin; mouseMoveEvent decides whether one does. A press that
// cannot start a drag is ignored, which lets Qt offer it to the parent.
void DraggableWidget::mousePressEvent(QMouseEvent* event) {
    // A mouse's primary button alone; touch and stylus presses (and what Qt makes of them) do not
    // start a drag here.
    const bool mouse = event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse &&
                       event->source() == Qt::MouseEventNotSynthesized;
    // Cleared before the checks, so a refused press cannot leave an earlier starting point behind
    // for the next move.
    pressedAt_.reset();
    // The second button test refuses a left press made while another button is still held down.
    if (!mouse || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Without a predicate the whole view is draggable.
    if (isLocationDraggable_ && !isLocationDraggable_(event->globalPosition())) {
        event->ignore();
        return;
    }
    pressedAt_ = event->position();
    // Accepting the press makes Qt send the following moves and the release here, even when the
    // pointer leaves the view.
    event->accept();
}

void DraggableWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is horizontal plus vertical. With a start distance of 10, a move of 6 right and
    // 3 down gives 9 and waits; 6 right and 4 down gives 10 and starts the drag.
    if ((event->position() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // The press itself, not rounded: the start is snapped to the device pixels, which may be
    // halves (or finer) of the window's.
    const QPointF start = mapTo(window(), *pressedAt_);
    // Forgotten before the drag starts, so further moves of the same press do not start a second
    // one.
    pressedAt_.reset();
    maybeStartDrag(start);
}

void DraggableWidget::mouseReleaseEvent(QMouseEvent*) {
    pressedAt_.reset();
    // The drag may still be preparing its data. The flag tells that coroutine that the button is
    // up, and it then cancels instead of starting a drag with no button held.
    if (dragEnded_) *dragEnded_ = true;
}

// Starts a mouse drag from a window position. It returns while the data is still being gathered,
// and does nothing if the drag context is not ready yet.
void DraggableWidget::maybeStartDrag(QPointF windowPosition) {
    const QPointF position = snapped(windowPosition, devicePixelRatioF());
    DragContext* context = dragPackageOf(engine_).context;
    if (!context) return;
    auto session = context->newSession();
    lastSession_ = session;
    // Once the native drag really runs it owns the mouse: hovered views would otherwise stay
    // hovered until it ends.
    // A drag whose native side reports its first move only after those 50 ms (its configuration
    // took longer to make) ends hover at that first move.
    QTimer::singleShot(std::chrono::milliseconds(50), this, [this, weak = std::weak_ptr<DragSession>(session)] {
        // The timer holds the session weakly, so a drag that came to nothing is not kept alive for
        // this check.
        auto running = weak.lock();
        if (!running) return;
        if (running->dragging()) return endHover(window());
        if (running->dragCompleted()) return;
        QPointer<DraggableWidget> self(this);
        // The listener has to remove itself, but its id is known only once addListener returns.
        // The shared holder is captured first and filled in afterwards.
        auto listener = std::make_shared<ChangeNotifier::ListenerId>(0);
        *listener = running->draggingChanged().addListener([self, weak, listener] {
            auto held = weak.lock();
            // The notifier also fires when dragging stops; only the change to running ends the
            // hover.
            if (!held || !held->dragging()) return;
            held->draggingChanged().removeListener(*listener);
            if (self) endHover(self->window());
        });
    });
    // Each attempt has its own flag. A release during a later attempt therefore cannot cancel an
    // earlier one, which keeps the flag it was given.
    dragEnded_ = std::make_shared<bool>(false);
    const std::vector<DragItemWidget*> dragged = items();
    kit::startDetached([](DraggableWidget* self, std::weak_ptr<bool> alive, kit::EngineInstance* engine, DragContext* context,
                          std::vector<DragItemWidget*> dragged, QPointF position, std::shared_ptr<DragSession> session,
                          std::shared_ptr<bool> ended) -> QCoro::Task<> {
        auto asked = self->dragConfigurationForItems(std::move(dragged), position, session);
        std::optional<DragConfiguration> configuration = co_await std::move(asked);
        // The button went up while the data was awaited. The pictures are released and the context
        // is told to drop the session, since no native drag will take it over.
        if (*ended) {
            if (configuration) configuration->disposeImages();
            context->cancelSession(session);
            co_return;
        }
        if (!configuration) co_return;
        // The view was deleted during the wait, so the drag is dropped. From here on the coroutine
        // works only with its own parameters.
        if (alive.expired()) {
            configuration->disposeImages();
            co_return;
        }
        disposeImagesWhenCompleted(session, *configuration);
        auto converting = intoRaw(*engine, *configuration);
        zyn::DragConfiguration native = co_await std::move(converting);
        auto starting = context->startDrag(std::move(native), position, session);
        co_await std::move(starting);
    }(this, alive_, &engine_, context, dragged, position, session, dragEnded_));
}

// --- drop ------------------------------------------------------------------------------------

std::vector<QString> platformFormatsOf(const std::vector<const DataFormat*>& formats) {
    // Merges the formats' names in order of first appearance. Lists of a, b and b, c give a, b, c,
    // so a name that several formats share is registered once and keeps its earliest place.
    std::vector<QString> out;
    for (const DataFormat* format : formats)
        for (const QString& f : format->decodingFormats())
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

DropTargetWidget::DropTargetWidget(kit::EngineInstance& engine, QWidget* child, const std::vector<const DataFormat*>& formats, QWidget* parent)
    : QWidget(parent), engine_(engine), child_(child) {
    child_->setParent(this);
    // The formats stay registered for as long as this widget exists; the returned number is what
    // the destructor gives back.
    registration_ = DropRegistry::of(engine_).registerFormats(platformFormatsOf(formats));
}

DropTargetWidget::~DropTargetWidget() { DropRegistry::of(engine_).unregisterFormats(registration_); }

void DropTargetWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

DropRegion::DropRegion(kit::EngineInstance& engine, QWidget* child, std::vector<const DataFormat*> formats, OnDropOver onDropOver,
                       OnPerformDrop onPerformDrop, std::function<void()> onDropEnter, std::function<void()> onDropLeave, QWidget* parent)
    : DropTargetWidget(engine, child, formats, parent),
      AcceptingDropTarget(std::move(onDropOver), std::move(onPerformDrop), std::move(onDropEnter), std::move(onDropLeave)) {}

DropMonitor::DropMonitor(kit::EngineInstance& engine, QWidget* child, std::vector<const DataFormat*> formats, OnDropOver onDropOver,
                         std::function<void()> onDropLeave, QWidget* parent)
    : DropTargetWidget(engine, child, formats, parent), WatchingDropTarget(std::move(onDropOver), std::move(onDropLeave)) {
    // Monitors are also told about drops elsewhere in the window, so finding them by position is
    // not enough and the registry keeps a list of them.
    DropRegistry::of(engine_).addMonitor(this);
}

// Runs before the base parts are destroyed, so the registry no longer calls this monitor while it
// is being taken apart.
DropMonitor::~DropMonitor() { DropRegistry::of(engine_).removeMonitor(this); }

// Makes part of a scrolling view a drop target although it is not a widget. The view is passed as
// the QObject parent, which ties the target's lifetime to the view and is also what the registry
// compares when it looks for targets under the pointer.
SliverDropTarget::SliverDropTarget(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                                   const std::vector<const DataFormat*>& formats)
    : QObject(&view), engine_(engine), view_(&view), segment_(&segment) {
    DropRegistry& registry = DropRegistry::of(engine_);
    registration_ = registry.registerFormats(platformFormatsOf(formats));
    // childAt cannot find segments, so the registry has to know these targets by name to place
    // them in a hit path.
    registry.addSliverTarget(this);
}

SliverDropTarget::~SliverDropTarget() {
    DropRegistry& registry = DropRegistry::of(engine_);
    registry.removeSliverTarget(this);
    registry.unregisterFormats(registration_);
}

// The position of a segment means something only once it has been laid out in a visible view;
// until then the registry passes the target over.
bool SliverDropTarget::attached() const { return view_ && view_->isVisible() && segment_->hasLaidOut(); }

QPointF SliverDropTarget::localPosition(QWidget* root, QPointF windowPosition) const {
    // With the view gone there is nothing to measure against, and the window position is returned
    // as it came.
    if (!view_) return windowPosition;
    const QPointF inView = view_->mapFrom(root, windowPosition);
    // Segments follow one another vertically, so only y changes. A pointer at y = 250 in the view
    // over a segment painted from y = 200 is at y = 50 within the segment.
    return QPointF(inView.x(), inView.y() - segment_->paintOffset());
}

SliverDropRegion::SliverDropRegion(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                                   std::vector<const DataFormat*> formats, OnDropOver onDropOver, OnPerformDrop onPerformDrop,
                                   std::function<void()> onDropEnter, std::function<void()> onDropLeave)
    : SliverDropTarget(engine, view, segment, formats),
      AcceptingDropTarget(std::move(onDropOver), std::move(onPerformDrop), std::move(onDropEnter), std::move(onDropLeave)) {}

SliverDropMonitor::SliverDropMonitor(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                                     std::vector<const DataFormat*> formats, OnDropOver onDropOver, std::function<void()> onDropLeave)
    : SliverDropTarget(engine, view, segment, formats), WatchingDropTarget(std::move(onDropOver), std::move(onDropLeave)) {
    DropRegistry::of(engine_).addMonitor(this);
}

SliverDropMonitor::~SliverDropMonitor() { DropRegistry::of(engine_).removeMonitor(this); }

DropRegistry& DropRegistry::of(kit::EngineInstance& engine) {
    return engine.object<DropRegistry>([&] { return std::make_shared<DropRegistry>(engine); });
}

// Ids count upwards and are not handed out again, so a late unregister cannot hit someone else's
// entry. The native side learns of the change asynchronously, after this has returned.
std::int64_t DropRegistry::registerFormats(std::vector<QString> formats) {
    registrations_[++nextRegistration_] = std::move(formats);
    bringUpToDate();
    return nextRegistration_;
}

void DropRegistry::unregisterFormats(std::int64_t registration) {
    // An unknown or already removed id changes nothing and starts no update.
    if (registrations_.erase(registration)) bringUpToDate();
}

// Sends the native side the full list of wanted formats when it has changed. Each registration
// starts its own run, but the list is read only after the context is there. Of several runs
// waiting for the same context, the first sends everything and the others find nothing new.
void DropRegistry::bringUpToDate() {
    kit::startDetached([](DropRegistry* self, kit::EngineInstance* engine) -> QCoro::Task<> {
        DropContext* context = co_await DropContext::instance(*engine);
        context->setDelegate(self);
        std::vector<QString> all;
        for (const auto& [id, formats] : self->registrations_)
            for (const QString& f : formats)
                if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
        // Compared as sets, because a different order alone is no reason to register again: a, b
        // already sent and b, a now wanted count as equal. Before anything has been sent, even an
        // empty list goes out.
        const auto asSet = [](const std::vector<QString>& v) { return std::set<QString>(v.begin(), v.end()); };
        if (!self->sent_ || asSet(*self->sent_) != asSet(all)) {
            context->registerDropFormats(all);
            self->sent_ = all;
        }
        co_await DragContext::instance(*engine);
    }(this, &engine_));
}

// The targets and widgets under a window position, innermost first. The entries are weak because
// the callers run callbacks that may delete something further along the path.
std::vector<QPointer<QObject>> DropRegistry::hitPath(QPointF location) const {
    std::vector<QPointer<QObject>> path;
    QWidget* root = rootOf(engine_);
    for (QWidget* w : zyn::dnd::hitPath(root, location)) {
        // Inside a scrolling view of segments the segments under the pointer come between the
        // row widget there and the view: innermost segment first.
        if (auto* view = qobject_cast<kit::sliver::SliverScrollView*>(w)) {
            const QPointF inView = view->mapFrom(root, location);
            // Only the vertical position selects segments. The parent test keeps out targets that
            // were made for another view.
            for (kit::sliver::Sliver* segment : view->viewport().sliversAt(inView.y()))
                for (SliverDropTarget* target : sliverTargets_)
                    if (target->segment() == segment && target->parent() == view) path.emplace_back(target);
        }
        path.emplace_back(w);
    }
    return path;
}

// Replaces the session's items with the native ones while keeping the readers already obtained,
// then fetches readers for those that still lack one. The match goes by item id, so a changed
// order or a removed item does not cost a second request.
QCoro::Task<> DropRegistry::updateItems(DropSession& session, const std::vector<zyn::DropItem>& items, bool performing) {
    std::vector<DropItem> previous = std::move(session.items_);
    session.items_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        DropItem made{items[i], nullptr};
        // The same place is tried first, as the list rarely needs more. If the ids were 1, 2, 3
        // and are now 2, 3, the first place compares 2 with 1, and the search then finds the
        // reader of the old 2.
        if (i < previous.size() && previous[i].native.itemId == items[i].itemId) made.dataReader = previous[i].dataReader;
        else
            for (const auto& old : previous)
                if (old.native.itemId == items[i].itemId) made.dataReader = old.dataReader;
        session.items_.push_back(std::move(made));
    }
    std::vector<std::size_t> waiting;
    std::vector<DataReaderItem> readerItems;
    for (std::size_t i = 0; i < session.items_.size(); ++i)
        if (session.items_[i].native.readerItem && !session.items_[i].dataReader) {
            // Remembers where each requested reader belongs: the request holds only the items that
            // lack one, so its indexes differ from the session's.
            waiting.push_back(i);
            readerItems.push_back(*session.items_[i].native.readerItem);
        }
    if (waiting.empty()) co_return;
    std::optional<std::chrono::microseconds> limit;
    // While the pointer moves, the native side is waiting for an answer, so the request gets only
    // 10 milliseconds. For the drop itself no limit is set, since the data is about to be read.
    if (!performing) limit = std::chrono::milliseconds(10);
    auto asked = DataReaderItem::getItemInfo(std::move(readerItems), limit);
    const std::vector<DataReaderItemInfo> infos = co_await std::move(asked);
    // Bounded by both lists, so a shorter answer leaves the remaining items without a reader; the
    // next update asks for them again.
    for (std::size_t k = 0; k < infos.size() && k < waiting.size(); ++k)
        session.items_[waiting[k]].dataReader = std::make_shared<ItemDataReader>(infos[k]);
}

QCoro::Task<DropOperation> DropRegistry::onDropUpdate(DropEvent event) {
    // The first update of a session creates its state. It is held by pointer, so the reference
    // below stays valid when other sessions are added.
    auto& slot = sessions_[event.sessionId];
    if (!slot) slot = std::make_unique<DropSession>();
    DropSession& session = *slot;
    co_await updateItems(session, event.items, false);
    // Set before any callback runs, so regions see the operations of this update and not those of
    // the last one.
    session.allowed_ = std::set<DropOperation>(event.allowedOperations.begin(), event.allowedOperations.end());
    session.inside_ = true;
    QWidget* root = rootOf(engine_);
    QPointer<QObject> accepting;
    DropOperation result = DropOperation::none;
    std::set<QObject*> underPointer;
    // From the innermost target under the pointer outwards: the first region that answers other
    // than none accepts; the monitors on the way are the ones the pointer is over. Held weakly:
    // a callback may delete what comes later on the path while it is awaited.
    for (const QPointer<QObject>& entry : hitPath(event.locationInView)) {
        if (!entry) continue;
        auto* place = dynamic_cast<DropTargetPlace*>(entry.data());
        // Most entries are ordinary widgets, and a target that is not attached has no usable
        // position; both let the pointer through to what lies further out.
        if (!place || !place->attached()) continue;
        if (dynamic_cast<WatchingDropTarget*>(entry.data())) {
            underPointer.insert(entry.data());
            continue;
        }
        auto* region = dynamic_cast<AcceptingDropTarget*>(entry.data());
        // Once a region has accepted, no further region is asked, but the walk goes on because
        // monitors further out still have to be noted as under the pointer.
        if (!region || accepting) continue;
        auto asked = region->dropOver(DropOverEvent{session, DropPosition{place->localPosition(root, event.locationInView), event.locationInView}});
        const DropOperation answer = co_await std::move(asked);
        // A region deleted while answering cannot take the drop, so its answer is dropped and the
        // next one outwards is asked.
        if (!entry) continue;
        if (answer != DropOperation::none) {
            accepting = entry.data();
            result = answer;
        }
    }
    // Enter and leave are sent only when the accepting region changes, and the new region hears
    // its enter before the old one hears its leave. Moving within one region sends neither.
    if (accepting.data() != session.current_.data()) {
        if (auto* entered = dynamic_cast<AcceptingDropTarget*>(accepting.data())) entered->entered();
        if (auto* old = dynamic_cast<AcceptingDropTarget*>(session.current_.data()))
            if (dynamic_cast<DropTargetPlace*>(session.current_.data())->attached()) old->left();
    }
    session.current_ = accepting;
    // Every monitor of the window hears the update, and whether the pointer is over it.
    for (QPointer<QObject> monitor : std::vector<QPointer<QObject>>(monitors_.begin(), monitors_.end())) {
        // The cast of a null pointer is null, and the check below tests the monitor before the
        // place is used. The loop runs over a weak copy of the list because a callback may add or
        // remove monitors.
        auto* place = dynamic_cast<DropTargetPlace*>(monitor.data());
        if (!monitor || !root || !place->attached()) continue;
        dynamic_cast<WatchingDropTarget*>(monitor.data())
            ->dropOver(MonitorDropOverEvent{session, DropPosition{place->localPosition(root, event.locationInView), event.locationInView},
                                            underPointer.count(monitor.data()) > 0});
    }
    co_return result;
}

// Delivers the drop to the region that accepted the last update; the position is not looked up
// again. An unknown session is ignored, and if no region had accepted or it is no longer attached,
// nothing is performed.
QCoro::Task<> DropRegistry::onPerformDrop(DropEvent event) {
    auto it = sessions_.find(event.sessionId);
    if (it == sessions_.end()) co_return;
    DropSession& session = *it->second;
    // The region is told which operation to perform, so a drop without one cannot be passed on.
    if (!event.acceptedOperation) throw kit::StateError(QStringLiteral("A drop without an accepted operation"));
    co_await updateItems(session, event.items, true);
    auto* place = dynamic_cast<DropTargetPlace*>(session.current_.data());
    if (auto* region = dynamic_cast<AcceptingDropTarget*>(session.current_.data()); region && place->attached()) {
        auto performing = region->performDrop(PerformDropEvent{session, *event.acceptedOperation});
        co_await std::move(performing);
    }
}

// Ends the pointer's stay in the window: the accepting region hears it if it is still attached,
// and so do all monitors, wherever the pointer was. The items are kept, so their readers are
// reused if the same drag returns.
void DropRegistry::leave(DropSession& session) {
    if (auto* region = dynamic_cast<AcceptingDropTarget*>(session.current_.data()))
        if (dynamic_cast<DropTargetPlace*>(session.current_.data())->attached()) region->left();
    // With no current region, a drag that returns to the same place sends an enter again.
    session.current_ = nullptr;
    session.inside_ = false;
    session.allowed_.clear();
    for (QPointer<QObject> monitor : std::vector<QPointer<QObject>>(monitors_.begin(), monitors_.end()))
        if (auto* watching = dynamic_cast<WatchingDropTarget*>(monitor.data())) watching->left();
}

QCoro::Task<> DropRegistry::onDropLeave(BaseDropEvent event) {
    auto it = sessions_.find(event.sessionId);
    // The session stays in the map because the drag is still going on and may come back; only
    // onDropEnded removes it.
    if (it != sessions_.end()) leave(*it->second);
    co_return;
}

QCoro::Task<> DropRegistry::onDropEnded(BaseDropEvent event) {
    auto it = sessions_.find(event.sessionId);
    if (it == sessions_.end()) co_return;
    // Taken out of the map before any callback runs, so code reached from there no longer finds
    // the session. The local pointer keeps it alive until the last notice has been sent.
    std::unique_ptr<DropSession> session = std::move(it->second);
    sessions_.erase(it);
    // A drag that left the window before it ended has already sent its leave. After a drop the
    // pointer still counts as inside, so the region and the monitors hear the leave now.
    if (session->inside_) leave(*session);
    session->disposed_.notify();
    session->disposed_.dispose();
}

}  // namespace zyn::dnd
