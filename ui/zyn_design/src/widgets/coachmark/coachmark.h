#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {

// Where a coachmark grows from: a corner (drawn sharper) or the middle of an edge.
enum class CoachmarkAlignment { topLeft, topRight, bottomLeft, bottomRight, topCenter, bottomCenter, center };

// 16 on every corner, 4 on the one the bubble grows from; edge points keep 16 everywhere.
CornerRadii coachmarkRadii(CoachmarkAlignment alignment);

// The step counter: "N of T" with the number rolling on a change, over a bar of current ÷ 6.
class CoachmarkProgress final : public QWidget {
    Q_OBJECT
public:
    CoachmarkProgress(int current, int total, QWidget* parent = nullptr);
    void setCurrent(int current);
    int current() const { return current_; }
    // The bar's filled fraction now, and the rolling numbers' vertical offsets (the old one
    // leaving, the new one arriving; both 0 when at rest, the old one absent).
    double shownFraction() const { return fraction_.value(); }
    std::optional<double> leavingOffset() const;
    double arrivingOffset() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double counterWidth() const;

    int current_;
    int total_;
    int previous_;
    bool increase_ = true;
    std::unique_ptr<kit::AnimationDriver> roll_;
    kit::AnimatedValue<double> fraction_;
};

// The purple bubble of the in-app tutorial: title and step counter, explanation, hint and
// suggestion buttons, its content in the dark theme whatever the window's. It unrolls from its
// alignment point and fades in, on its own 300 ms driver or an outside one.
class Coachmark final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        CoachmarkAlignment alignment = CoachmarkAlignment::bottomLeft;
        double maxWidth = 272;
        QString title;
        std::optional<std::pair<int, int>> progress;  // current, total
        QString subtitle;
        QString hint;
        std::vector<QString> actions;  // suggestion button labels
        kit::AnimationDriver* controller = nullptr;  // none: its own
        std::function<void()> onAnimationCompleted;
    };
    explicit Coachmark(Props props, QWidget* parent = nullptr);
    ~Coachmark() override;
    // A new configuration; another controller is unsupported.
    void setProps(Props props);
    CoachmarkProgress* progress() const { return progress_; }
    double appearance() const;
    QWidget* content() const { return content_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void apply();

    Props props_;
    std::unique_ptr<kit::AnimationDriver> own_;
    kit::AnimationDriver* driver_ = nullptr;
    int listener_ = -1;
    QWidget* content_ = nullptr;
    CoachmarkProgress* progress_ = nullptr;
};

}  // namespace zyn
