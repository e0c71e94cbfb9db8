#pragma once

// The drop list's box views: a section of rows that measures itself and its rows for the list's
// model at each event and draws where a drop would go (a 2-pixel line between rows, or an outline
// of the whole section), and the fade that dims a part of a list that cannot take the drag.

#include "ui/quillane/ui/common/animations/timed_animation.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quillane {

// Rows between a boundary anchor at the top and one at the bottom (4 high each); the row at a
// position is an anchor whose data is its key.
class DropSectionWidget final : public QWidget {
public:
    static constexpr int kBoundary = 4;
    // `list`: the widget the list's coordinates are those of.
    DropSectionWidget(DropListModel& model, QWidget* list, DropSectionModel::Callbacks callbacks, QWidget* parent = nullptr,
                      int depth = 1);
    ~DropSectionWidget() override;

    void addRow(QWidget* row, const QString& key);
    // A row placed after the row `after` (at the start for none); the row of a key taken out
    // (null when there is none), its ownership the caller's.
    void insertRowAfter(QWidget* row, const QString& key, const DropIdentity& after);
    QWidget* takeRow(const QString& key);
    std::vector<QString> keys() const;
    DropSectionModel& model() const { return *model_; }
    // Where the line of an item-mode place stands: 2 high, centred on the insertion point.
    static QRectF lineRect(double offset, double width) { return {0, offset - 1, width, 2}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;
    DropSectionModel::Layout layout() const;

    QPointer<QWidget> list_;
    int depth_;
    QVBoxLayout* column_;
    std::vector<std::pair<QPointer<QWidget>, QString>> rows_;
    QWidget* overlay_ = nullptr;
    std::unique_ptr<DropSectionModel> model_;
};

// Dims its content to 0.3 while a drag its owner refuses is over the application, back to 1
// when it goes, linearly over 200 ms from wherever it is; the first state shows at once.
class DropFadeWidget final : public QWidget {
public:
    static constexpr double kRefused = 0.3;
    static constexpr std::int64_t kDurationMs = 200;
    explicit DropFadeWidget(QWidget* content, QWidget* parent = nullptr);
    void setAccepts(bool accepts);  // whether the drag over the application may drop here
    double opacity() const { return animation_.value(); }
    QSize sizeHint() const override { return content_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();

    QWidget* content_;
    std::optional<bool> accepts_;
    TimedAnimation animation_;
};

}  // namespace quillane
