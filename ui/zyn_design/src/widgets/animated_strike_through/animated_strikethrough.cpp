/*
 * Measures where strokes belong on a laid-out text and animates them one line after another over a
 * child widget. Geometry and animation are kept apart: remeasure() turns the text into lines_ and
 * keeps drivers_ at the same length, one driver for each line, while run() and startLine() set
 * those drivers moving. Each driver's tick goes to onTick(), which repaints and, for the line
 * named by waitingOn_, hands the pass on to its neighbour. The overlay reads lines_ and drivers_
 * from its owner when it paints, so both must be up to date before it does.
 */
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"

#include "kit/widgets/simulation.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QResizeEvent>

namespace zyn {

namespace {

constexpr double defaultExtension = 1;
constexpr double desktopVerticalFactor = 0.18;
constexpr double startNextAbove = 0.95;
constexpr double startPreviousBelow = 0.05;

}  // namespace

std::vector<StrikeLine> strikeLinesFor(const kit::TextMetrics& metrics, double extension, double verticalFactor) {
    std::vector<StrikeLine> lines;
    lines.reserve(metrics.lines.size());
    for (const auto& line : metrics.lines) {
        // y grows downwards, so subtracting lifts the stroke off the baseline into the letters:
        // baseline 16, height 20 and factor 0.18 give 12.4.
        const double y = line.baseline - line.height * verticalFactor;
        lines.push_back({QPointF(line.left - extension, y), QPointF(line.width + extension, y)});
    }
    return lines;
}

std::vector<StrikeLine> StrikethroughableText::computeLines(const QWidget* context, double maxWidth) const {
    const kit::TextStyle resolved = style.value_or(QuillaneTheme::of(context).textTheme().textSingle);
    kit::TextMetrics metrics = kit::layoutText(text, resolved, maxWidth);
    // Lines past the limit are dropped before strokes are made, so they get neither a stroke nor a
    // driver, and the pass does not spend time on them.
    if (maxLines && metrics.lines.size() > *maxLines) metrics.lines.resize(*maxLines);
    return strikeLinesFor(metrics, extension.value_or(defaultExtension), verticalFactor.value_or(desktopVerticalFactor));
}

// The strokes, in front of the child and transparent to the pointer.
class AnimatedStrikethrough::Strokes final : public QWidget {
public:
    explicit Strokes(AnimatedStrikethrough* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& lines = owner_->lines_;
        const auto& drivers = owner_->drivers_;
        // A stroke needs its own driver for its progress, so nothing is drawn while the two lists
        // differ in length.
        if (lines.size() != drivers.size()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(accentRed(), owner_->props_.thickness, Qt::SolidLine, Qt::RoundCap));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double v = drivers[i]->value();
            // At 0 the line would still run from its start, left of the text by the extension, to
            // x = 0, and leave a stub with round caps.
            if (v <= 0) continue;
            // Only the end moves, as a fraction of its x in the widget: an end at 101 with
            // progress 0.5 is drawn to 50.5.
            painter.drawLine(lines[i].start, QPointF(lines[i].end.x() * v, lines[i].end.y()));
        }
    }

private:
    AnimatedStrikethrough* owner_;
};

AnimatedStrikethrough::AnimatedStrikethrough(Props props, QWidget* child, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), child_(child), strokes_(new Strokes(this)) {
    if (child_) child_->setParent(this);
    // setParent() puts the child on top of its siblings, and the overlay was made before that, so
    // it has to be raised again.
    strokes_->raise();
    QuillaneTheme::depend(this, [this] { remeasure(); });
    remeasure();
}

AnimatedStrikethrough::~AnimatedStrikethrough() {
    // Clearing the waited line first means that no tick during teardown can start another driver.
    // The drivers then go while the overlay and the rest of the widget still exist.
    waitingOn_ = -1;
    drivers_.clear();
}

void AnimatedStrikethrough::setProps(Props props) {
    // Both comparisons need the old props, so they come before the move.
    const bool struckChanged = props.struck != props_.struck;
    const bool textChanged = !(props.text == props_.text);
    props_ = std::move(props);
    // Measuring comes before running, so that the pass starts on drivers that match the new text's
    // lines.
    if (textChanged) remeasure();
    if (struckChanged) run(props_.struck);
    strokes_->update();
}

std::vector<double> AnimatedStrikethrough::progress() const {
    std::vector<double> values;
    for (const auto& driver : drivers_) values.push_back(driver->value());
    return values;
}

QSize AnimatedStrikethrough::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

bool AnimatedStrikethrough::hasHeightForWidth() const { return child_ && child_->hasHeightForWidth(); }

int AnimatedStrikethrough::heightForWidth(int width) const { return child_ ? child_->heightForWidth(width) : -1; }

void AnimatedStrikethrough::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_) child_->setGeometry(rect());
    strokes_->setGeometry(rect());
    remeasure();
}

void AnimatedStrikethrough::remeasure() {
    // Before the first layout the width may be 0, so the child's hint stands in for it;
    // resizeEvent() measures again with the real width.
    const double width = this->width() > 0 ? this->width() : sizeHint().width();
    lines_ = props_.text.computeLines(this, width);
    resizeDrivers();
    strokes_->update();
}

// Adds and removes drivers at the back only, so the index each listener captured stays right and
// the remaining lines keep their progress. New drivers start at rest in the current state: 1 when
// struck, 0 when not.
void AnimatedStrikethrough::resizeDrivers() {
    while (drivers_.size() > lines_.size()) {
        // The line being waited on is about to go and will not tick again, so the pass ends here.
        if (waitingOn_ == int(drivers_.size()) - 1) waitingOn_ = -1;
        drivers_.pop_back();
    }
    while (drivers_.size() < lines_.size()) {
        const int index = int(drivers_.size());
        auto driver = std::make_unique<kit::AnimationDriver>(
            this, kit::AnimationDriver::Options{.value = props_.struck ? 1.0 : 0.0});
        driver->addListener([this, index] { onTick(index); });
        drivers_.push_back(std::move(driver));
    }
}

// Starts a pass at the first line when striking, at the last when reopening. Replacing waitingOn_
// cuts off the older pass, whose later ticks no longer match it.
void AnimatedStrikethrough::run(bool forward) {
    forward_ = forward;
    waitingOn_ = -1;
    if (drivers_.empty()) return;
    startLine(forward ? 0 : int(drivers_.size()) - 1);
}

void AnimatedStrikethrough::startLine(int index) {
    waitingOn_ = index;
    auto& driver = *drivers_[index];
    driver.stop();
    // Later lines start faster: 22.5 for the first, 30 for the second, 37.5 for the third.
    const double speed = 15 + 7.5 * (index + 1);
    if (forward_) {
        // The start values, 0 here and 1 below, lie on the far side of the hand-over thresholds,
        // so setting them cannot itself pass the turn on.
        driver.setValue(0);
        driver.animateWith(std::make_shared<kit::SpringSimulation>(kit::SpringDescription{1, 405, 34}, 0.0, 1.0, speed));
    } else {
        driver.setValue(1);
        // The target lies just below 0 so that the value crosses 0, where the overlay stops
        // drawing the stroke altogether.
        driver.animateWith(std::make_shared<kit::SpringSimulation>(kit::SpringDescription{1, 724, 52}, 1.0, -0.01, -speed));
    }
}

void AnimatedStrikethrough::onTick(int index) {
    strokes_->update();
    // A line that has handed over keeps ticking through its last stretch. Without this check each
    // of those ticks would restart its neighbour.
    if (index != waitingOn_) return;
    const double v = drivers_[index]->value();
    if (forward_ && v > startNextAbove) {
        if (index + 1 < int(drivers_.size())) startLine(index + 1);
        else waitingOn_ = -1;
    } else if (!forward_ && v < startPreviousBelow) {
        if (index > 0) startLine(index - 1);
        else waitingOn_ = -1;
    }
}

}  // namespace zyn

#include "moc_animated_strikethrough.cpp"
