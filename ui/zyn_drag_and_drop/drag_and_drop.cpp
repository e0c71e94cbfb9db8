#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include "ui/zyn_native_extensions/image_shadow.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/root_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <cmath>

namespace zyn::dnd {

namespace {

// The engine's drag context once its first use has finished.
struct DragPackage {
    DragContext* context = nullptr;
    bool begun = false;
};

DragPackage& dragPackageOf(kit::EngineInstance& engine) {
    DragPackage& package = engine.object<DragPackage>([] { return std::make_shared<DragPackage>(); });
    if (!package.begun) {
        package.begun = true;
        kit::startDetached([](kit::EngineInstance* engine, DragPackage* package) -> QCoro::Task<> {
            DragContext* context = co_await DragContext::instance(*engine);
            package->context = context;
            co_await DropContext::instance(*engine);
        }(&engine, &package));
    }
    return package;
}

QWidget* rootOf(kit::EngineInstance& engine) { return qobject_cast<QWidget*>(kit::rootWindowOf(engine).widget.data()); }

void fill(QWidget* self, QWidget* child) {
    if (child) child->setGeometry(self->rect());
}

// A position on the physical pixel grid: halves away from zero.
QPointF snapped(QPointF position, double ratio) {
    return QPointF(std::round(position.x() * ratio) / ratio, std::round(position.y() * ratio) / ratio);
}

}  // namespace

// --- drag item -------------------------------------------------------------------------------

DragItemWidget::DragItemWidget(QWidget* child, Provider provider, AllowedOperations allowedOperations, QWidget* parent)
    : QWidget(parent), child_(child), provider_(std::move(provider)), allowedOperations_(std::move(allowedOperations)) {
    child_->setParent(this);
}

void DragItemWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

QCoro::Task<std::optional<DragConfigurationItem>> DragItemWidget::createItem(QPointF, std::shared_ptr<DragSession> session) {
    QPointer<DragItemWidget> self(this);
    auto asked = provider_(DragItemRequest{std::move(session)});
    std::optional<DragItem> item = co_await std::move(asked);
    if (!item || !self) co_return std::nullopt;
    // The picture: the item's view as it is, at the screen's pixel ratio, where it is in the window.
    const double ratio = devicePixelRatioF();
    const QImage picture = toImageSync(*this, ratio);
    const QRectF rect(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
    co_return DragConfigurationItem{std::move(*item), TargetedImageData{ImageData::fromImage(picture, ratio), rect}};
}

// --- draggable -------------------------------------------------------------------------------

DraggableWidget::DraggableWidget(kit::EngineInstance& engine, QWidget* child, IsLocationDraggable isLocationDraggable, ConfigurationHook hook,
                                 QWidget* parent)
    : QWidget(parent), engine_(engine), child_(child), isLocationDraggable_(std::move(isLocationDraggable)), hook_(std::move(hook)) {
    child_->setParent(this);
    // Presses on the child come here: the child only shows.
    child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragPackageOf(engine_);
}

DraggableWidget::~DraggableWidget() = default;

void DraggableWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

std::vector<DragItemWidget*> DraggableWidget::items() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* item = dynamic_cast<DragItemWidget*>(w)) return {item};
    throw kit::StateError(QStringLiteral("DraggableWidget must be placed inside a DragItemWidget"));
}

QCoro::Task<std::optional<DragConfiguration>> DraggableWidget::dragConfigurationForItems(std::vector<DragItemWidget*> items, QPointF position,
                                                                                       std::shared_ptr<DragSession> session) {
    std::vector<DropOperation> allowed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto operations = items[i]->getAllowedOperations();
        if (i == 0) allowed = operations;
        else std::erase_if(allowed, [&](DropOperation op) { return std::find(operations.begin(), operations.end(), op) == operations.end(); });
    }
    if (items.empty() || allowed.empty()) co_return std::nullopt;
    DragConfiguration configuration{{}, allowed};
    for (DragItemWidget* item : items) {
        auto made = item->createItem(position, session);
        if (auto created = co_await std::move(made)) configuration.items.push_back(std::move(*created));
    }
    if (configuration.items.empty()) co_return std::nullopt;
    if (hook_) co_return hook_(std::move(configuration), session);
    co_return configuration;
}

void DraggableWidget::mousePressEvent(QMouseEvent* event) {
    // A mouse's primary button alone; touch and stylus presses (and what Qt makes of them) do not
    // start a drag here.
    const bool mouse = event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse &&
                       event->source() == Qt::MouseEventNotSynthesized;
    pressedAt_.reset();
    if (!mouse || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (isLocationDraggable_ && !isLocationDraggable_(event->globalPosition())) {
        event->ignore();
        return;
    }
    pressedAt_ = event->position();
    event->accept();
}

void DraggableWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const QPointF start = QPointF(mapTo(window(), pressedAt_->toPoint()));
    pressedAt_.reset();
    maybeStartDrag(start);
}

void DraggableWidget::mouseReleaseEvent(QMouseEvent*) {
    pressedAt_.reset();
    if (dragEnded_) *dragEnded_ = true;
}

void DraggableWidget::maybeStartDrag(QPointF windowPosition) {
    const QPointF position = snapped(windowPosition, devicePixelRatioF());
    DragContext* context = dragPackageOf(engine_).context;
    if (!context) return;
    auto session = context->newSession();
    lastSession_ = session;
    dragEnded_ = std::make_shared<bool>(false);
    const std::vector<DragItemWidget*> dragged = items();
    kit::startDetached([](DraggableWidget* self, std::weak_ptr<bool> alive, kit::EngineInstance* engine, DragContext* context,
                          std::vector<DragItemWidget*> dragged, QPointF position, std::shared_ptr<DragSession> session,
                          std::shared_ptr<bool> ended) -> QCoro::Task<> {
        auto asked = self->dragConfigurationForItems(std::move(dragged), position, session);
        std::optional<DragConfiguration> configuration = co_await std::move(asked);
        if (*ended) {
            context->cancelSession(session);
            co_return;
        }
        if (!configuration || alive.expired()) co_return;
        // The items' data providers, each tied to its item, then the native configuration.
        zyn::DragConfiguration native{{}, configuration->allowedOperations};
        DataProviderManager& providers = DataProviderManager::of(*engine);
        for (auto& entry : configuration->items) {
            auto registering = providers.registerProvider(entry.item.item->asDataProvider());
            auto handle = co_await std::move(registering);
            handle->onDispose().addListener([item = entry.item.item] {
                item->onDisposed().notify();
                item->onDisposed().dispose();
                item->onRegistered().dispose();
            });
            entry.item.item->onRegistered().notify();
            native.items.push_back(zyn::DragItem{handle, entry.image, std::nullopt, entry.item.localData});
        }
        auto starting = context->startDrag(std::move(native), position, session);
        co_await std::move(starting);
    }(this, alive_, &engine_, context, dragged, position, session, dragEnded_));
}

// --- drop ------------------------------------------------------------------------------------

std::vector<QString> platformFormatsOf(const std::vector<const DataFormat*>& formats) {
    std::vector<QString> out;
    for (const DataFormat* format : formats)
        for (const QString& f : format->decodingFormats())
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

DropRegion::DropRegion(kit::EngineInstance& engine, QWidget* child, std::vector<const DataFormat*> formats, OnDropOver onDropOver,
                       OnPerformDrop onPerformDrop, std::function<void()> onDropEnter, std::function<void()> onDropLeave, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      child_(child),
      onDropOver_(std::move(onDropOver)),
      onPerformDrop_(std::move(onPerformDrop)),
      onDropEnter_(std::move(onDropEnter)),
      onDropLeave_(std::move(onDropLeave)) {
    child_->setParent(this);
    registration_ = DropRegistry::of(engine_).registerFormats(platformFormatsOf(formats));
}

DropRegion::~DropRegion() { DropRegistry::of(engine_).unregisterFormats(registration_); }

void DropRegion::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

DropRegistry& DropRegistry::of(kit::EngineInstance& engine) {
    return engine.object<DropRegistry>([&] { return std::make_shared<DropRegistry>(engine); });
}

std::int64_t DropRegistry::registerFormats(std::vector<QString> formats) {
    registrations_[++nextRegistration_] = std::move(formats);
    bringUpToDate();
    return nextRegistration_;
}

void DropRegistry::unregisterFormats(std::int64_t registration) {
    if (registrations_.erase(registration)) bringUpToDate();
}

void DropRegistry::bringUpToDate() {
    kit::startDetached([](DropRegistry* self, kit::EngineInstance* engine) -> QCoro::Task<> {
        DropContext* context = co_await DropContext::instance(*engine);
        context->setDelegate(self);
        std::vector<QString> all;
        for (const auto& [id, formats] : self->registrations_)
            for (const QString& f : formats)
                if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
        const auto asSet = [](const std::vector<QString>& v) { return std::set<QString>(v.begin(), v.end()); };
        if (!self->sent_ || asSet(*self->sent_) != asSet(all)) {
            context->registerDropFormats(all);
            self->sent_ = all;
        }
        co_await DragContext::instance(*engine);
    }(this, &engine_));
}

QCoro::Task<> DropRegistry::updateItems(DropSession& session, const std::vector<zyn::DropItem>& items, bool performing) {
    std::vector<DropItem> previous = std::move(session.items_);
    session.items_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        DropItem made{items[i], nullptr};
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
            waiting.push_back(i);
            readerItems.push_back(*session.items_[i].native.readerItem);
        }
    if (waiting.empty()) co_return;
    std::optional<std::chrono::microseconds> limit;
    if (!performing) limit = std::chrono::milliseconds(10);
    auto asked = DataReaderItem::getItemInfo(std::move(readerItems), limit);
    const std::vector<DataReaderItemInfo> infos = co_await std::move(asked);
    for (std::size_t k = 0; k < infos.size() && k < waiting.size(); ++k)
        session.items_[waiting[k]].dataReader = std::make_shared<ItemDataReader>(infos[k]);
}

QCoro::Task<DropOperation> DropRegistry::onDropUpdate(DropEvent event) {
    auto& slot = sessions_[event.sessionId];
    if (!slot) slot = std::make_unique<DropSession>();
    DropSession& session = *slot;
    co_await updateItems(session, event.items, false);
    session.allowed_ = std::set<DropOperation>(event.allowedOperations.begin(), event.allowedOperations.end());
    session.inside_ = true;
    QWidget* root = rootOf(engine_);
    DropRegion* accepting = nullptr;
    DropOperation result = DropOperation::none;
    if (root) {
        const QPoint at = event.locationInView.toPoint();
        for (QWidget* w = root->childAt(at); w && w != root; w = w->parentWidget()) {
            auto* region = dynamic_cast<DropRegion*>(w);
            if (!region) continue;
            QPointer<DropRegion> guard(region);
            auto asked = region->dropOver(DropOverEvent{session, DropPosition{QPointF(region->mapFrom(root, at)), event.locationInView}});
            const DropOperation answer = co_await std::move(asked);
            if (!guard) break;
            if (answer != DropOperation::none) {
                accepting = region;
                result = answer;
                break;
            }
        }
    }
    if (accepting != session.current_.data()) {
        if (accepting) accepting->entered();
        if (auto* old = dynamic_cast<DropRegion*>(session.current_.data())) old->left();
    }
    session.current_ = accepting;
    co_return result;
}

QCoro::Task<> DropRegistry::onPerformDrop(DropEvent event) {
    auto it = sessions_.find(event.sessionId);
    if (it == sessions_.end()) co_return;
    DropSession& session = *it->second;
    if (!event.acceptedOperation) throw kit::StateError(QStringLiteral("A drop without an accepted operation"));
    co_await updateItems(session, event.items, true);
    if (auto* region = dynamic_cast<DropRegion*>(session.current_.data())) {
        auto performing = region->performDrop(PerformDropEvent{session, *event.acceptedOperation});
        co_await std::move(performing);
    }
}

void DropRegistry::leave(DropSession& session) {
    if (auto* region = dynamic_cast<DropRegion*>(session.current_.data())) region->left();
    session.current_ = nullptr;
    session.inside_ = false;
    session.allowed_.clear();
}

QCoro::Task<> DropRegistry::onDropLeave(BaseDropEvent event) {
    auto it = sessions_.find(event.sessionId);
    if (it != sessions_.end()) leave(*it->second);
    co_return;
}

QCoro::Task<> DropRegistry::onDropEnded(BaseDropEvent event) {
    auto it = sessions_.find(event.sessionId);
    if (it == sessions_.end()) co_return;
    std::unique_ptr<DropSession> session = std::move(it->second);
    sessions_.erase(it);
    if (session->inside_) leave(*session);
    session->disposed_.notify();
    session->disposed_.dispose();
}

}  // namespace zyn::dnd
