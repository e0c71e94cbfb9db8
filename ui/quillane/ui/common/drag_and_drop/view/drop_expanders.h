#pragma once

// The drop targets around collapsed parts of a list, as native drop regions and monitors of the
// window's engine: `DelayedDropExpander` (a collapsed header that expands after a drag hovered
// over it), `DropExpanderScope` (around a section: folds again what opened during a drag once it
// has gone elsewhere) and `DelayedDropDetector` (a row that reports a long hover and every
// update). Their timing is drop_aids.h's, on the window's timers.

#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

class DropExpanderScope final : public QWidget {
public:
    DropExpanderScope(kit::EngineInstance& engine, QWidget* child, std::function<void()> onCollapse, QWidget* parent = nullptr);
    ~DropExpanderScope() override;
    // The nearest scope around `widget`, none outside one.
    static DropExpanderScope* nearest(const QWidget* widget);
    DropExpanderScopeModel& model() { return *model_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<DropExpanderScopeModel> model_;
    zyn::dnd::DropMonitor* monitor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Tells the nearest scope of a section what its drags do: call from the section's callbacks
// (`setInside`, `dropped`).
void tellDropExpanderScope(const QWidget* section, std::optional<bool> inside);

class DelayedDropExpander final : public QWidget {
public:
    struct Props {
        bool expanded = false;
        std::chrono::milliseconds delay{500};
        std::function<void()> onExpand;
        CanDropOperation canDrop;
        std::function<void(const DropData&, DropOperation)> onDrop;  // none: drops are ignored
        // The header's view for whether it shows highlighted (a drag waiting over it).
        std::function<QWidget*(bool highlighted)> builder;
    };
    DelayedDropExpander(kit::EngineInstance& engine, Props props, QWidget* parent = nullptr);
    ~DelayedDropExpander() override;
    // The owner's expansion, on each of its rebuilds.
    void setExpanded(bool expanded);
    const DelayedDropExpanderModel& model() const { return *model_; }
    QWidget* item() const { return item_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showItem(bool highlighted);

    Props props_;
    std::unique_ptr<DelayedDropExpanderModel> model_;
    zyn::dnd::DropRegion* region_ = nullptr;
    QWidget* holder_;
    QPointer<QWidget> item_;
    std::optional<bool> shownHighlighted_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DelayedDropDetector final : public QWidget {
public:
    struct Props {
        std::chrono::milliseconds delay{1000};
        std::function<void()> onDelayedHover;
        std::function<void(const DropData&, DropOperation)> onDrop;
        std::function<void(const zyn::dnd::DropOverEvent&)> onDropOver;
        CanDropOperation canDrop;
    };
    DelayedDropDetector(kit::EngineInstance& engine, QWidget* child, Props props, QWidget* parent = nullptr);
    ~DelayedDropDetector() override;
    bool over() const { return model_->over(); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    std::unique_ptr<DelayedDropDetectorModel> model_;
    zyn::dnd::DropRegion* region_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
