#pragma once

// The lists' part in native drags: `DropList`, the one drop region behind a list's sections
// (Qt hands a drag to one target, so the sections are measured by the list's model, not
// regions of their own); `ZynDropMonitor`, around the window's content, publishing the decoded
// data of the drag over the window to the views below (`ZynDropData`), which `DropFade` reads;
// and `DragScroller`, which scrolls a list while a drag rests near its edges.
//
// An in-application drag carries its payload as the drag item's local data: the JSON text of a
// `LocalDragData` (see drag_sources.h).

#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drop_views.h"
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollBar;

namespace kit {
class EngineInstance;
template <class T>
class ScopeDependency;
}

namespace quillane {

// A native drop session as the application's drop data: one item per native item, the first
// item's local data read from the JSON text an in-application drag attached (other local data is
// none), each item's file read through its native reader (a file on this machine from its path,
// an address elsewhere no file, else what the native side hands over). `dropDataOf` reads a
// payload that is not a drag's JSON as data of nothing, which every part of a list refuses (the
// session's items fail with kit::FormatException).
class NativeDropSession final : public DropSession {
public:
    explicit NativeDropSession(const zyn::dnd::DropSession& session) : session_(session) {}
    std::vector<DropItem> items() const override;

private:
    const zyn::dnd::DropSession& session_;
};
DropData dropDataOf(const zyn::dnd::DropSession& session);

// The data of the drag over the window (none when no drag is over it), offered by the window's
// `ZynDropMonitor` to everything below it.
struct ZynDropData {
    std::optional<DropData> data;
    friend bool operator==(const ZynDropData&, const ZynDropData&) = default;
    // The nearest monitor's data; none outside a monitor or while no drag is over the window.
    static const DropData* maybeOf(const QWidget* widget);
};

// Watches every drag over the window (monitors hear updates wherever the pointer is) and
// publishes its decoded data, none once it leaves. The application's root places one around
// everything it shows; it announces the standard formats (files, links, images).
class ZynDropMonitor final : public QWidget {
public:
    ZynDropMonitor(kit::EngineInstance& engine, QWidget* child, QWidget* parent = nullptr);
    const std::optional<DropData>& data() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    zyn::dnd::DropMonitor* monitor_;
};

// The standard formats a monitor or a delayed target announces: file addresses, links, then the
// file formats (images first).
std::vector<const zyn::DataFormat*> standardDropFormats();

// The drop region of a whole list: every drag-over event goes to its model (positions in this
// widget's coordinates, which its sections measure themselves in), the drop to the current
// section's owner, the leave to the model. It registers no formats of its own: in-application
// drags reach it through the monitor's formats and the drag's local data.
class DropList final : public QWidget {
public:
    DropList(kit::EngineInstance& engine, QWidget* child, QWidget* parent = nullptr);
    ~DropList() override;

    DropListModel& model() { return *model_; }
    QSize sizeHint() const override;
    // The answer given to the newest drag-over event.
    DropOperation lastAnswer() const { return lastAnswer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<DropListModel> model_;
    zyn::dnd::DropRegion* region_;
    DropOperation lastAnswer_ = DropOperation::none;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A part of a list faded to 0.3 while the drag over the window is one `acceptsDrop` refuses
// (`DropFadeWidget`), following the nearest `ZynDropData`.
class DropFade final : public QWidget {
public:
    DropFade(QWidget* content, std::function<bool(const DropData&)> acceptsDrop, QWidget* parent = nullptr);
    DropFadeWidget* fade() const { return fade_; }
    double opacity() const { return fade_->opacity(); }
    QSize sizeHint() const override { return fade_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    DropFadeWidget* fade_;
    std::function<bool(const DropData&)> acceptsDrop_;
    kit::ScopeDependency<ZynDropData>* dependency_;
};

// Scrolls its child's vertical scroll bar while a drag rests in the 75-pixel zones at its top
// and bottom edges, or beyond them within its width (`DragScrollerModel` on the window's
// timers). A monitor: it hears every update over the window and never accepts.
class DragScroller final : public QWidget {
public:
    DragScroller(kit::EngineInstance& engine, QWidget* child, QScrollBar* bar, double topInset = 75, double bottomInset = 75,
                 QWidget* parent = nullptr);
    ~DragScroller() override;
    double step() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    zyn::dnd::DropMonitor* monitor_;
    std::unique_ptr<DragScrollerModel> model_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
