#pragma once

#include "ui/quillane/ui/tutorial/coachmark_overlay.h"

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

class CoachmarkConductor;

// The scrim over a stage: fills the stage less the hole (even-odd, in `color`) and takes the
// pointer everywhere but in the hole (its mask is the stage less the hole), so only the hole's
// part of the content is reached. Without a hole it is hidden: the content is reached as usual.
// A new hole repaints only the old and the new hole's rectangles.
class CoachmarkBarrier final : public QWidget {
    Q_OBJECT
public:
    explicit CoachmarkBarrier(QWidget* stage);
    // Each does nothing for an equal value.
    void setColor(QColor color);
    // In this widget's coordinates.
    void setHole(std::optional<CoachmarkShape> hole);
    const std::optional<CoachmarkShape>& hole() const { return hole_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMask();

    QColor color_;
    std::optional<CoachmarkShape> hole_;
};

// A place where the window's coachmarks are drawn: over `host` (the content under the scrim) a
// barrier, the shown coachmark's card placed by its target's anchor (the card of a full-screen
// coachmark centred over a fill that takes every pointer press), all kept above the host's
// other children. It draws while `active` answers yes (asked again on every change of the
// conductor; `refresh` asks it now). Over a host without a conductor above it, nothing.
class CoachmarkStage final : public QObject {
    Q_OBJECT
public:
    CoachmarkStage(QWidget* host, std::function<bool()> active);
    ~CoachmarkStage() override;

    void refresh();
    CoachmarkBarrier* barrier() const { return barrier_; }
    // The card shown now, if any.
    QWidget* card() const { return card_; }
    QWidget* fullscreenFill() const { return fill_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void raiseLayers();
    void raiseLaterOnTop();
    bool isLayer(const QObject* object) const;
    void placeCard();

    QWidget* host_;
    std::function<bool()> active_;
    QPointer<CoachmarkConductor> conductor_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    CoachmarkBarrier* barrier_ = nullptr;
    QPointer<QWidget> fill_;
    QPointer<QWidget> card_;
    CoachmarkCardBuilderPtr cardBuilder_;
    std::optional<CoachmarkHole> placedFor_;
    QSize placedCardSize_;
    bool raising_ = false;
    bool raiseQueued_ = false;
};

}  // namespace quillane
