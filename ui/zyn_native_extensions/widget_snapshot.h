#pragma once

// Pictures of views for drags and menus: a snapshot is a raster image of a view with the
// rectangle (window coordinates) where the view is. The view pictured is either the view on
// screen or one built only for the picture (a compact card for a dragged row, say), laid out
// beside the real one, out of sight, for as long as a request needs it.

#include "ui/zyn_utils/change_notifier.h"

#include "kit/async/completer.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {

// Names one kind of snapshot request ("Drag", "Lift", "Preview"); keys are compared by identity.
class SnapshotKey {
public:
    explicit SnapshotKey(QString name) : name_(std::move(name)) {}
    SnapshotKey(const SnapshotKey&) = delete;
    SnapshotKey& operator=(const SnapshotKey&) = delete;

    const QString& name() const { return name_; }
    // "SnapshotKey('Drag') " and the key's identity hash.
    QString toString() const;

private:
    QString name_;
};

// A picture of a view. Its image carries the pixel ratio it was rendered at (1 when none was set).
class WidgetSnapshot : public std::enable_shared_from_this<WidgetSnapshot> {
public:
    explicit WidgetSnapshot(QImage image, const SnapshotKey* debugKey = nullptr) : image_(std::move(image)), debugKey_(debugKey) {}

    const QImage& image() const { return image_; }
    const SnapshotKey* debugKey() const { return debugKey_; }
    void setDebugKey(const SnapshotKey* key) { debugKey_ = key; }
    int useCount() const { return useCount_; }
    bool isDisposed() const { return disposed_; }

    // The image's size in logical units: its pixels divided by its ratio.
    QSizeF pointSize() const;
    double pointWidth() const { return pointSize().width(); }
    double pointHeight() const { return pointSize().height(); }

    // One more user; the count does not hold off dispose().
    std::shared_ptr<WidgetSnapshot> retain();
    // Tells the disposal listeners, then lets the listeners and the image go. Once only.
    void dispose();
    SimpleNotifier& onDisposed() { return disposed_listeners_; }

    QString toString() const;

private:
    QImage image_;
    const SnapshotKey* debugKey_;
    int useCount_ = 1;
    bool disposed_ = false;
    SimpleNotifier disposed_listeners_;
};

struct TargetedWidgetSnapshot {
    std::shared_ptr<WidgetSnapshot> snapshot;
    QRectF rect;  // window coordinates, logical units

    TargetedWidgetSnapshot retain() const { return {snapshot->retain(), rect}; }
    void dispose() const { snapshot->dispose(); }
};

// Placed inside a view built for a snapshot: how the picture's view is sized from the space the
// real view has, and where the picture goes relative to it.
class SnapshotSettings final : public QWidget {
public:
    using Constraints = std::function<QSize(QSize)>;
    // (the picture's own rectangle, the request's location in its coordinates) -> its offset
    using Translation = std::function<QPointF(QRectF bounds, QPointF location)>;

    SnapshotSettings(QWidget* child, Constraints constraints, Translation translation, QWidget* parent = nullptr);
    const Constraints& constraints() const { return constraints_; }
    const Translation& translation() const { return translation_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    Constraints constraints_;
    Translation translation_;
};

// A view around a child that takes snapshots of the child or of views registered for a key.
// A registered view lives in a slot that is laid out and rendered but lies outside the
// snapshotter's area, so nothing of it reaches the screen and no pointer finds it.
class WidgetSnapshotter final : public QWidget {
public:
    // Makes the view to picture; null pictures the child itself.
    using Builder = std::function<QWidget*()>;

    explicit WidgetSnapshotter(QWidget* child, QWidget* parent = nullptr);
    ~WidgetSnapshotter() override;

    QWidget* child() const { return child_; }

    // A snapshot for the key at a location (window coordinates), or none when the key's
    // registration went, the snapshotter left its window, or the view has not been painted. The
    // builder is called only when the key has no registration yet; an existing one keeps its view.
    QCoro::Task<std::optional<TargetedWidgetSnapshot>> getSnapshot(QPointF location, const SnapshotKey& key, Builder builder);

    // Opens a registration (counted); `view` null means the child. An existing registration
    // keeps its view and deletes the one given.
    void registerWidget(const SnapshotKey& key, QWidget* view);
    // Closes one use of the key's registration; the last one removes its view.
    void unregisterWidget(const SnapshotKey& key);
    bool isRegistered(const SnapshotKey& key) const;
    // The slot a registered view is laid out in (null for the child itself or no registration).
    QWidget* slotOf(const SnapshotKey& key) const;

    QSize sizeHint() const override { return child_ ? child_->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return child_ ? child_->minimumSizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Registration {
        const SnapshotKey* key;
        int count = 1;
        QPointer<QWidget> view;
        QPointer<QWidget> slot;
        bool laidOut = false;
    };
    struct Request {
        const SnapshotKey* key;
        QPointF location;
        kit::Completer<std::optional<TargetedWidgetSnapshot>> completer;
    };

    Registration* find(const SnapshotKey& key);
    const Registration* find(const SnapshotKey& key) const;
    void placeSlot(Registration& registration);
    void checkPendingRequests();
    std::optional<TargetedWidgetSnapshot> snapshotOf(const Registration& registration, QPointF location);

    QPointer<QWidget> child_;
    std::vector<Registration> registrations_;
    std::vector<std::shared_ptr<Request>> pending_;
    bool frameScheduled_ = false;
};

// Shows a snapshot's image stretched over the whole view.
class DisplayWidgetSnapshot final : public QWidget {
public:
    explicit DisplayWidgetSnapshot(std::shared_ptr<WidgetSnapshot> snapshot, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<WidgetSnapshot> snapshot_;
};

}  // namespace zyn
