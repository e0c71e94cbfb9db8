#pragma once

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zyn {
class ZynButton;
class ZynTooltip;
}

namespace quillane {

// The title nearest a pointer: for each laid-out title box (left, width; none when not laid
// out), the horizontal distance from the pointer (0 inside); the smallest wins, the earlier on
// a tie; none when no title is laid out.
std::optional<int> nearestTitleIndex(const std::vector<std::optional<std::pair<double, double>>>& boxes, double pointerX);

// A task's parents: the `list` icon and the titles joined with ", " on one line, cut with an
// ellipsis, in a 22-high plain text button (pressed scale 0.98). Not interactive: shown, but
// no pointer, no focus, not in the accessibility tree.
class TaskParentsButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QStringList parentTitles;
        std::function<void()> onPressed;
        std::optional<QString> tooltip;
        bool isInteractive = true;
    };
    explicit TaskParentsButton(Props props, QWidget* parent = nullptr);
    zyn::ZynButton* button() const { return button_; }
    QString labelText() const { return props_.parentTitles.join(", "); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    zyn::ZynButton* button_;
};

// A list's parents as titles separated by " / "; the title nearest the pointer is drawn in
// textPrimary and a press opens it (onParentPressed with its index, then the highlight clears).
class ListParentsButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QStringList parentTitles;
        std::function<void(int)> onParentPressed;
        std::optional<QString> tooltip;
    };
    explicit ListParentsButton(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    std::optional<int> nearestLabelIndex() const { return nearest_; }
    // Each title's box in this widget's coordinates (none while not laid out).
    std::vector<std::optional<QRectF>> titleBoxes() const;
    zyn::ZynButton* button() const { return button_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Titles;
    void setNearest(std::optional<int> index);

    Props props_;
    zyn::ZynButton* button_;
    Titles* titles_;
    std::optional<int> nearest_;
};

// Labels: without any, a 24 × 22 icon button with the `label` icon; with some, the names
// joined with ", " beside the icon in a round 22-high plain text button.
class LabelsButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QStringList labels;  // in insertion order
        std::function<void()> onPressed;
        std::function<QString(int)> tooltipBuilder;
    };
    explicit LabelsButton(Props props, QWidget* parent = nullptr);
    zyn::ZynButton* button() const { return button_; }
    QString tooltipText() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    zyn::ZynButton* button_;
};

// The unread message count: the blue `comment` icon and the count; nothing at 0.
class MessageCountButton final : public QWidget {
    Q_OBJECT
public:
    MessageCountButton(int count, QString tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    QPointer<zyn::ZynTooltip> tooltip_;
};

// Sub-task progress: the progress circle and "<completed>/<total>", 22 high.
class SubTasksLabel final : public QWidget {
    Q_OBJECT
public:
    SubTasksLabel(int completed, int total, std::function<QString(int)> tooltipBuilder, QWidget* parent = nullptr);
    QString text() const;
    QString tooltipText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int completed_, total_;
    std::function<QString(int)> tooltipBuilder_;
};

// In a 12 × 12 box: a 10-pixel circle filled with the colour at alpha 0.2 and stroked in it,
// and a 6-pixel pie from twelve o'clock clockwise through progress × 360 degrees.
void paintSubTasksCircle(QPainter& painter, const QPointF& topLeft, const QColor& color, double progress);

}  // namespace quillane
