#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/text_style.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zyn {

// One stroke across a laid-out line of text.
struct StrikeLine {
    QPointF start, end;
    friend bool operator==(const StrikeLine&, const StrikeLine&) = default;
};

// The strokes for laid-out lines: each at baseline − height × factor, reaching `extension`
// beyond the line on both sides.
std::vector<StrikeLine> strikeLinesFor(const kit::TextMetrics& metrics, double extension, double verticalFactor);

// What the struck child shows, so that its lines can be measured.
struct StrikethroughableText {
    QString text;
    std::optional<kit::TextStyle> style;  // none: the theme's single-line text style
    std::optional<int> maxLines;
    std::optional<double> extension;       // none: 1
    std::optional<double> verticalFactor;  // none: 0.18 (desktop)
    friend bool operator==(const StrikethroughableText&, const StrikethroughableText&) = default;

    // The strokes for the text laid out at `maxWidth`.
    std::vector<StrikeLine> computeLines(const QWidget* context, double maxWidth) const;
};

// Strikes its child through line by line in the accent red, like a pen stroke: becoming struck
// draws each line from the left in turn (the next starts when the one before passes 0.95);
// reopening retracts them from the last to the first (the previous starts when one falls under
// 0.05). Each line runs on a spring; a newer run stops an older one from starting further
// lines. Lines are measured from the text at the widget's width; shown struck at first, every
// line is drawn in full without animation. The strokes are painted in front of the child.
class AnimatedStrikethrough final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool struck = false;
        StrikethroughableText text;
        double thickness = 1.5;
    };
    AnimatedStrikethrough(Props props, QWidget* child, QWidget* parent = nullptr);
    ~AnimatedStrikethrough() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    QWidget* child() const { return child_; }

    const std::vector<StrikeLine>& lines() const { return lines_; }
    // The shown fraction of each line's stroke.
    std::vector<double> progress() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Strokes;
    void remeasure();
    void resizeDrivers();
    void run(bool forward);
    void startLine(int index);
    void onTick(int index);

    Props props_;
    QPointer<QWidget> child_;
    Strokes* strokes_;
    std::vector<StrikeLine> lines_;
    std::vector<std::unique_ptr<kit::AnimationDriver>> drivers_;
    // The line the running pass waits on (-1: none) and its direction.
    int waitingOn_ = -1;
    bool forward_ = true;
};

}  // namespace zyn
