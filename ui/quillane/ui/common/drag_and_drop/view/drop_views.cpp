/*
 * Measures and paints one section of a drop list, and dims a part that refuses the drag. The
 * section gives its model a function that reads row geometry when asked, so nothing measured is
 * stored here; when the model reports a change, the overlay repaints from the model's current
 * place. The fade works apart from that: setAccepts picks a target opacity, and tick queues itself
 * frame by frame to put the animation's value on the content until it ends.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_views.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quillane {

// The line or outline, over the rows, taking no input.
class DropSectionWidget::Overlay final : public QWidget {
public:
    explicit Overlay(DropSectionWidget& section) : QWidget(&section), section_(section) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DropPlace& place = section_.model_->place();
        if (!place.indicatorOffset) return;
        const QColor color = zyn::QuillaneTheme::of(this).colorScheme().blue;  // the scheme's third colour
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (section_.model_->mode() == DropMode::section) {
            QColor outline = color;
            outline.setAlphaF(0.9f);
            p.setPen(QPen(outline, 2));
            p.setBrush(Qt::NoBrush);
            // The 2-wide pen straddles its path, so the extra 1 keeps the stroke inside: at width
            // 300 the path runs from x 7 to 293 and the ink from 6 to 294.
            p.drawRoundedRect(QRectF(rect()).adjusted(6 + 1, 1, -6 - 1, -1), 10, 10);
            return;
        }
        p.fillRect(lineRect(*place.indicatorOffset, width()), color);
    }

private:
    DropSectionWidget& section_;
};

DropSectionWidget::DropSectionWidget(DropListModel& model, QWidget* list, DropSectionModel::Callbacks callbacks, QWidget* parent, int depth)
    : QWidget(parent), list_(list), depth_(depth) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, kBoundary, 0, kBoundary);
    column_->setSpacing(0);
    overlay_ = new Overlay(*this);
    auto changed = std::move(callbacks.changed);
    // Reads overlay_, which therefore has to exist before the model is built; the owner's callback
    // still runs, after the repaint is queued.
    callbacks.changed = [this, changed] {
        overlay_->update();
        if (changed) changed();
    };
    model_ = std::make_unique<DropSectionModel>(model, [this] { return layout(); }, std::move(callbacks));
}

DropSectionWidget::~DropSectionWidget() = default;

void DropSectionWidget::addRow(QWidget* row, const QString& key) {
    column_->addWidget(row);
    rows_.emplace_back(row, key);
    // A newly adopted row stacks above its older siblings and would cover the line.
    overlay_->raise();
}

// An unknown `after` puts the row at the start, as none does; if a key occurs twice, the last
// match counts. After b in a, b, c the index is 2.
void DropSectionWidget::insertRowAfter(QWidget* row, const QString& key, const DropIdentity& after) {
    std::size_t at = 0;
    if (after) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].second == *after) at = i + 1;
    }
    column_->insertWidget(static_cast<int>(at), row);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), {row, key});
    overlay_->raise();
}

// The entry goes even if its widget was already deleted, in which case the result is null too.
QWidget* DropSectionWidget::takeRow(const QString& key) {
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it->second != key) continue;
        QWidget* row = it->first;
        rows_.erase(it);
        if (!row) return nullptr;
        column_->removeWidget(row);
        row->setParent(nullptr);
        return row;
    }
    return nullptr;
}

std::vector<QString> DropSectionWidget::keys() const {
    std::vector<QString> out;
    for (const auto& [row, key] : rows_) out.push_back(key);
    return out;
}

void DropSectionWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

DropSectionModel::Layout DropSectionWidget::layout() const {
    DropSectionModel::Layout out;
    // mapTo needs an ancestor, and the window is one for both widgets, so the list need not be the
    // section's parent. Bounds are in the list's coordinates, the anchors below in the section's
    // own.
    const QPoint origin = list_ ? mapTo(list_->window(), QPoint(0, 0)) - list_->mapTo(list_->window(), QPoint(0, 0)) : QPoint();
    out.bounds = QRectF(origin, QSizeF(size()));
    out.depth = depth_;
    out.anchors.push_back({QRectF(0, 0, width(), kBoundary), true, {}});
    for (const auto& [row, key] : rows_) {
        if (!row || !row->isVisibleTo(this)) continue;
        out.anchors.push_back({QRectF(row->geometry()), false, key});
    }
    out.anchors.push_back({QRectF(0, height() - kBoundary, width(), kBoundary), true, {}});
    return out;
}

DropFadeWidget::DropFadeWidget(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), animation_(1, kDurationMs, kit::WindowContext::of(parent ? parent : this).clock(),
                                                     kit::WindowContext::of(parent ? parent : this).timers()) {
    content_->setParent(this);
}

void DropFadeWidget::setAccepts(bool accepts) {
    const bool first = !accepts_;
    // An unset optional equals neither true nor false, so the first call gets past this.
    if (accepts_ == accepts) return;
    accepts_ = accepts;
    const double target = accepts ? 1.0 : kRefused;
    if (first) {
        animation_.setValue(target);
    } else {
        // Linear, from wherever it is: the full 200 ms for the whole way.
        const double distance = std::abs(target - animation_.value()) / (1 - kRefused);
        // Turning back at 0.65 towards 1 leaves 0.35 / 0.7, half the way, and so takes about 100
        // ms.
        animation_.animateTo(target, static_cast<std::int64_t>(kDurationMs * distance));
    }
    tick();
}

void DropFadeWidget::tick() {
    kit::setFadeOpacity(content_, animation_.value());
    if (!animation_.isAnimating()) return;
    // The widget may be deleted before the frame comes.
    QPointer<DropFadeWidget> self(this);
    kit::WindowContext::of(this).scheduler().addFrameCallback([self](std::int64_t) {
        if (self) self->tick();
    });
}

void DropFadeWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
}

}  // namespace quillane
