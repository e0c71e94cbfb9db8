#include "ui/zyn_native_extensions/widget_snapshot.h"

#include "ui/zyn_native_extensions/image_shadow.h"

#include <QLayout>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace zyn {

namespace {

// A short text standing for an object's identity in debug texts.
QString identityHash(const void* object) {
    return QStringLiteral("%1").arg(static_cast<quint64>(reinterpret_cast<std::uintptr_t>(object) & 0xfffff), 5, 16, QLatin1Char('0'));
}

void fill(QWidget* self, QWidget* child) {
    if (child) child->setGeometry(self->rect());
}

// The settings a view built for a snapshot carries: the view itself or the first found inside it.
SnapshotSettings* settingsIn(QWidget* view) {
    if (!view) return nullptr;
    if (auto* settings = dynamic_cast<SnapshotSettings*>(view)) return settings;
    return view->findChild<SnapshotSettings*>();
}

// Lays out a widget tree that may never have been shown, so that it can be rendered now.
void layOut(QWidget* root) {
    root->ensurePolished();
    if (QLayout* layout = root->layout()) layout->activate();
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->ensurePolished();
        if (QLayout* layout = child->layout()) layout->activate();
    }
}

}  // namespace

QString SnapshotKey::toString() const { return QStringLiteral("SnapshotKey('%1') %2").arg(name_, identityHash(this)); }

QSizeF WidgetSnapshot::pointSize() const {
    const double ratio = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1.0;
    return QSizeF(image_.width() / ratio, image_.height() / ratio);
}

std::shared_ptr<WidgetSnapshot> WidgetSnapshot::retain() {
    ++useCount_;
    return shared_from_this();
}

void WidgetSnapshot::dispose() {
    if (disposed_) return;
    disposed_ = true;
    disposed_listeners_.notify();
    disposed_listeners_.dispose();
    image_ = QImage();
}

QString WidgetSnapshot::toString() const {
    return QStringLiteral("WidgetSnapshot image %1 (Debug Key: %2)").arg(identityHash(this), debugKey_ ? debugKey_->toString() : QStringLiteral("null"));
}

// --- settings ---------------------------------------------------------------------------------

SnapshotSettings::SnapshotSettings(QWidget* child, Constraints constraints, Translation translation, QWidget* parent)
    : QWidget(parent), child_(child), constraints_(std::move(constraints)), translation_(std::move(translation)) {
    if (child_) child_->setParent(this);
}

QSize SnapshotSettings::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void SnapshotSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
}

// --- snapshotter ------------------------------------------------------------------------------

WidgetSnapshotter::WidgetSnapshotter(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    if (child_) child_->setParent(this);
}

WidgetSnapshotter::~WidgetSnapshotter() {
    // Whoever waits hears that no picture comes; the registrations go with this view.
    registrations_.clear();
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& request : pending) request->completer.complete(std::nullopt);
}

WidgetSnapshotter::Registration* WidgetSnapshotter::find(const SnapshotKey& key) {
    for (auto& registration : registrations_)
        if (registration.key == &key) return &registration;
    return nullptr;
}

const WidgetSnapshotter::Registration* WidgetSnapshotter::find(const SnapshotKey& key) const {
    for (const auto& registration : registrations_)
        if (registration.key == &key) return &registration;
    return nullptr;
}

bool WidgetSnapshotter::isRegistered(const SnapshotKey& key) const { return find(key) != nullptr; }

QWidget* WidgetSnapshotter::slotOf(const SnapshotKey& key) const {
    const Registration* registration = find(key);
    return registration ? registration->slot.data() : nullptr;
}

void WidgetSnapshotter::registerWidget(const SnapshotKey& key, QWidget* view) {
    if (Registration* existing = find(key)) {
        ++existing->count;
        delete view;
        return;
    }
    Registration registration{&key, 1, view, nullptr, view == nullptr};
    if (view) {
        // The slot is this view's child like the real child, so it shares its pixel ratio and
        // style, but it lies wholly outside this view's area: clipped away, and never hit.
        auto* slot = new QWidget(this);
        view->setParent(slot);
        registration.slot = slot;
        placeSlot(registration);
        view->show();
        slot->show();
    }
    registrations_.push_back(std::move(registration));
}

void WidgetSnapshotter::unregisterWidget(const SnapshotKey& key) {
    auto it = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) { return r.key == &key; });
    if (it == registrations_.end() || --it->count > 0) return;
    delete it->slot.data();
    registrations_.erase(it);
}

void WidgetSnapshotter::placeSlot(Registration& registration) {
    if (!registration.slot) return;
    SnapshotSettings* settings = settingsIn(registration.view);
    QSize size = this->size();
    if (settings && settings->constraints()) size = settings->constraints()(size);
    size = size.expandedTo(QSize(0, 0));
    registration.slot->setGeometry(QRect(QPoint(-size.width() - 1, -size.height() - 1), size));
    if (registration.view) registration.view->setGeometry(QRect(QPoint(0, 0), size));
}

void WidgetSnapshotter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, child_);
    for (auto& registration : registrations_) placeSlot(registration);
}

QCoro::Task<std::optional<TargetedWidgetSnapshot>> WidgetSnapshotter::getSnapshot(QPointF location, const SnapshotKey& key,
                                                                                 Builder builder) {
    QPointer<WidgetSnapshotter> self(this);
    if (!find(key)) registerWidget(key, builder ? builder() : nullptr);
    else registerWidget(key, nullptr);
    auto request = std::make_shared<Request>(Request{&key, location, {}});
    pending_.push_back(request);
    auto result = request->completer.future();
    checkPendingRequests();
    std::optional<TargetedWidgetSnapshot> snapshot = co_await std::move(result);
    // The request's own use of the registration ends with it, picture or not, so a view built
    // for a request that got none does not stay laid out beside the child.
    if (self) self->unregisterWidget(key);
    co_return snapshot;
}

void WidgetSnapshotter::checkPendingRequests() {
    // Requests whose key lost its registration get no picture.
    std::vector<std::shared_ptr<Request>> orphaned;
    std::erase_if(pending_, [&](const std::shared_ptr<Request>& request) {
        if (find(*request->key)) return false;
        orphaned.push_back(request);
        return true;
    });
    for (auto& request : orphaned) request->completer.complete(std::nullopt);
    if (pending_.empty()) return;
    if (!isVisible()) {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& request : pending) request->completer.complete(std::nullopt);
        return;
    }
    // A view built for a request is laid out by the event loop's next pass; the requests are
    // served together once every one of their views has been through it.
    const bool waiting = std::any_of(pending_.begin(), pending_.end(), [&](const std::shared_ptr<Request>& request) {
        const Registration* registration = find(*request->key);
        return registration && !registration->laidOut;
    });
    if (waiting) {
        if (!frameScheduled_) {
            frameScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                frameScheduled_ = false;
                for (auto& registration : registrations_)
                    if (registration.slot) {
                        layOut(registration.slot);
                        registration.laidOut = true;
                    }
                checkPendingRequests();
            });
        }
        return;
    }
    // All pictures first, then the answers: an answer resumes its waiter at once, and the waiter
    // closes its registration.
    auto pending = std::move(pending_);
    pending_.clear();
    std::vector<std::function<void()>> answers;
    for (auto& request : pending) {
        const Registration* registration = find(*request->key);
        try {
            std::optional<TargetedWidgetSnapshot> snapshot;
            if (registration) snapshot = snapshotOf(*registration, request->location);
            if (snapshot) snapshot->snapshot->setDebugKey(request->key);
            answers.push_back([request, snapshot = std::move(snapshot)]() mutable { request->completer.complete(std::move(snapshot)); });
        } catch (...) {
            answers.push_back([request, error = std::current_exception()] { request->completer.completeError(error); });
        }
    }
    for (auto& answer : answers) answer();
}

std::optional<TargetedWidgetSnapshot> WidgetSnapshotter::snapshotOf(const Registration& registration, QPointF location) {
    QWidget* boundary = registration.view ? registration.view.data() : child_.data();
    // Nothing to picture yet: no view, or one without an area to paint.
    if (!boundary || boundary->width() <= 0 || boundary->height() <= 0) return std::nullopt;
    const double ratio = devicePixelRatioF();
    QImage image = toImageSync(*boundary, ratio);
    image.setDevicePixelRatio(ratio);
    const QRectF bounds(QPointF(0, 0), QSizeF(boundary->size()));
    // Every boundary stands at this view's origin: the child fills it, and a registered view is
    // pictured as if it stood where the child does.
    QPointF offset(0, 0);
    if (registration.view)
        if (SnapshotSettings* settings = settingsIn(registration.view); settings && settings->translation())
            offset = settings->translation()(bounds, mapFrom(window(), location));
    const QPointF origin = mapTo(window(), QPointF(0, 0));
    return TargetedWidgetSnapshot{std::make_shared<WidgetSnapshot>(std::move(image)), bounds.translated(offset + origin)};
}

// --- display ----------------------------------------------------------------------------------

DisplayWidgetSnapshot::DisplayWidgetSnapshot(std::shared_ptr<WidgetSnapshot> snapshot, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)) {}

QSize DisplayWidgetSnapshot::sizeHint() const { return snapshot_ ? snapshot_->pointSize().toSize() : QSize(); }

void DisplayWidgetSnapshot::paintEvent(QPaintEvent*) {
    if (!snapshot_ || snapshot_->image().isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), snapshot_->image());
}

}  // namespace zyn
