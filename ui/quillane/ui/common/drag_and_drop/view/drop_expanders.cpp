/*
 * Builds widgets that pair a native drop region or monitor with a timing model. The native
 * callbacks feed enter, leave and drop into the model, and the model calls back to expand, fold,
 * highlight or report a hover. An expander hands its model the enclosing scope's model, and other
 * sections reach that scope through tellDropExpanderScope. In each constructor the model comes
 * before the native widget, whose callbacks use it. These callbacks check a weak pointer to alive_
 * first, because the native children are deleted after the widget's own members.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_expanders.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace quillane {

namespace {

kit::TimerFactory* timersOf(QWidget* widget) { return &kit::WindowContext::of(widget).timers(); }

}  // namespace

DropExpanderScope::DropExpanderScope(kit::EngineInstance& engine, QWidget* child, std::function<void()> onCollapse, QWidget* parent)
    : QWidget(parent) {
    model_ = std::make_unique<DropExpanderScopeModel>(std::move(onCollapse), timersOf(parent ? parent : this));
    std::weak_ptr<bool> alive = alive_;
    monitor_ = new zyn::dnd::DropMonitor(
        engine, child, standardDropFormats(),
        [this, alive](const zyn::dnd::MonitorDropOverEvent& event) {
            if (!alive.expired()) model_->setOverOwnArea(event.isInside);
        },
        [this, alive] {
            if (!alive.expired()) model_->setOverOwnArea(false);
        },
        this);
}

DropExpanderScope::~DropExpanderScope() { *alive_ = false; }

// The search starts at the parent, so a scope passed in as the widget never finds itself. A null
// widget gives null.
DropExpanderScope* DropExpanderScope::nearest(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scope = dynamic_cast<const DropExpanderScope*>(w)) return const_cast<DropExpanderScope*>(scope);
    return nullptr;
}

// One argument carries three messages: true or false says whether the drag is inside the section,
// and nullopt says that it was dropped there. Without a scope around the section nothing happens.
void tellDropExpanderScope(const QWidget* section, std::optional<bool> inside) {
    DropExpanderScope* scope = DropExpanderScope::nearest(section);
    if (!scope) return;
    if (inside) scope->model().setDropSectionIsInside(*inside);
    else scope->model().dropped();
}

QSize DropExpanderScope::sizeHint() const { return monitor_->sizeHint(); }

void DropExpanderScope::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    monitor_->setGeometry(rect());
}

DelayedDropExpander::DelayedDropExpander(kit::EngineInstance& engine, Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    std::weak_ptr<bool> alive = alive_;
    // The native region needs its child at construction, while the header's view is replaced
    // later. The holder stays in place and showItem swaps the view in its layout.
    holder_ = new QWidget;
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    // Looked up once: the model keeps the scope it gets here, even if the widget is moved to
    // another parent later.
    DropExpanderScope* scope = DropExpanderScope::nearest(parent);
    model_ = std::make_unique<DelayedDropExpanderModel>(
        props_.expanded, props_.delay,
        [this, alive] {
            if (!alive.expired() && props_.onExpand) props_.onExpand();
        },
        scope ? &scope->model() : nullptr,
        [this, alive] {
            if (!alive.expired()) showItem(model_->highlighted());
        },
        timersOf(parent ? parent : this));
    region_ = new zyn::dnd::DropRegion(
        engine, holder_, standardDropFormats(),
        [this, alive](const zyn::dnd::DropOverEvent& event) -> QCoro::Task<DropOperation> {
            // Shown expanded it takes nothing.
            if (alive.expired() || !model_->isDropTarget() || !props_.canDrop) co_return DropOperation::none;
            const DropData data = dropDataOf(event.session);
            auto choosing = selectDropOperation(data, event.session.allowedOperations(), props_.canDrop);
            co_return co_await std::move(choosing);
        },
        [this, alive](const zyn::dnd::PerformDropEvent& event) -> QCoro::Task<> {
            // The state is tested again at the drop, since the owner may have expanded the header
            // after the last hover answer.
            if (alive.expired() || !props_.onDrop || !model_->isDropTarget()) co_return;
            const DropData data = dropDataOf(event.session);
            // An empty payload ends here, so neither the owner nor the model hears of that drop.
            if (data.isEmpty()) co_return;
            props_.onDrop(data, event.acceptedOperation);
            model_->dropped();
        },
        [this, alive] {
            if (!alive.expired()) model_->enter();
        },
        [this, alive] {
            if (!alive.expired()) model_->leave();
        },
        this);
    showItem(model_->highlighted());
}

DelayedDropExpander::~DelayedDropExpander() { *alive_ = false; }

// An owner may call this on each rebuild at little cost: with the highlight still false, a second
// call builds no new view.
void DelayedDropExpander::setExpanded(bool expanded) {
    model_->setExpanded(expanded);
    showItem(model_->highlighted());
}

// The builder's view for the flag, built again only when the flag changes.
void DelayedDropExpander::showItem(bool highlighted) {
    // The test for item_ lets a first build that gave no view be tried again, and rebuilds a view
    // that was deleted elsewhere.
    if (shownHighlighted_ == highlighted && item_) return;
    shownHighlighted_ = highlighted;
    if (!props_.builder) return;
    QWidget* next = props_.builder(highlighted);
    // A builder that returns null leaves the previous view in the holder.
    if (!next) return;
    if (item_) {
        // This can run inside a callback that started in the old view, so the view is deleted
        // later from the event loop. Hiding it first takes it out of the layout at once, so the
        // two views never share the space.
        item_->hide();
        item_->deleteLater();
    }
    item_ = next;
    holder_->layout()->addWidget(next);
    next->show();
    // The size hint is that of the current view, so the surrounding layout has to ask again after
    // a swap.
    updateGeometry();
}

QSize DelayedDropExpander::sizeHint() const { return item_ ? item_->sizeHint() : QSize(); }

void DelayedDropExpander::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    region_->setGeometry(rect());
}

DelayedDropDetector::DelayedDropDetector(kit::EngineInstance& engine, QWidget* child, Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    std::weak_ptr<bool> alive = alive_;
    model_ = std::make_unique<DelayedDropDetectorModel>(
        props_.delay,
        [this, alive] {
            if (!alive.expired() && props_.onDelayedHover) props_.onDelayedHover();
        },
        [this, alive] {
            if (!alive.expired()) update();
        },
        timersOf(parent ? parent : this));
    region_ = new zyn::dnd::DropRegion(
        engine, child, standardDropFormats(),
        [this, alive](const zyn::dnd::DropOverEvent& event) -> QCoro::Task<DropOperation> {
            if (alive.expired()) co_return DropOperation::none;
            // Reported before canDrop is consulted, so the owner hears of every update, even for a
            // drag that is then refused.
            if (props_.onDropOver) props_.onDropOver(event);
            if (!props_.canDrop) co_return DropOperation::none;
            const DropData data = dropDataOf(event.session);
            auto choosing = selectDropOperation(data, event.session.allowedOperations(), props_.canDrop);
            co_return co_await std::move(choosing);
        },
        [this, alive](const zyn::dnd::PerformDropEvent& event) -> QCoro::Task<> {
            if (alive.expired() || !props_.onDrop) co_return;
            const DropData data = dropDataOf(event.session);
            // Unlike the expander, this tells the model nothing about the drop; the model hears
            // only of enter and leave.
            if (data.isNotEmpty()) props_.onDrop(data, event.acceptedOperation);
        },
        [this, alive] {
            if (!alive.expired()) model_->enter();
        },
        [this, alive] {
            if (!alive.expired()) model_->leave();
        },
        this);
}

DelayedDropDetector::~DelayedDropDetector() { *alive_ = false; }

QSize DelayedDropDetector::sizeHint() const { return region_->sizeHint(); }

void DelayedDropDetector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    region_->setGeometry(rect());
}

}  // namespace quillane
