#pragma once

// The home layout's rules as plain functions: the sidebar's width rule, the room it takes, the
// card widths and columns, the spine state, the snap offsets of the card row and the
// scroll-direction lock.

#include <QPointF>
#include <QString>

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace quillane {

inline constexpr double kSidebarWidth = 260;
// Below this window width the sidebar hides itself.
inline constexpr double kAutoHideBreakpoint = 900;
// From this window width the card layout shows two columns.
inline constexpr double kTwoColumnBreakpoint = 1250;
inline constexpr double kSpineAllowance = 48;

// The room the sidebar takes: (1 + sidebar offset) × the content's left margin.
double sidebarWidthOf(double sidebarOffset, double contentLeftMargin);

// The app layout's width rule: whether a new window width asks the owner to toggle auto-hide.
// Below 900 the sidebar hides itself; 900 and wider it comes back. The first width seen never
// toggles; while auto-hide and force-hide are both set nothing is recorded.
class SidebarWidthRule {
public:
    bool shouldToggle(bool autoHide, bool forceHide, double width);
    std::optional<double> lastWidth() const { return last_; }

private:
    std::optional<double> last_;
};

// The width fractions of the cards.
struct CardLayoutDimensions {
    double singleItem;
    double firstItem;
    double hero;
    double secondary;
    bool operator==(const CardLayoutDimensions&) const = default;
    bool isSingleColumn() const { return singleItem >= 1; }
};
extern const CardLayoutDimensions twoColumnDimensions;
extern const CardLayoutDimensions oneColumnDimensions;

// One column when at most one child is open and the hero flag is off, or the window is narrower
// than 1250.
const CardLayoutDimensions& dimensionsFor(std::size_t childCount, bool heroFlag, double windowWidth);

struct CardWidthInput {
    double windowWidth = 0;
    double paddingLeft = 0;
    bool trailingMargin = true;
    double marginWidth = 10;
    bool singleColumn = true;
};
// fraction × (window width − (padding left + k × margin) − spine allowance), k = columns (+1 with
// the trailing margin); the spine allowance is 48 for a later card of a single-column layout.
double calculateActualWidth(double fraction, bool isFirst, const CardWidthInput& input);
// The smaller of 400 / (window width − padding left − padding right − 30) and the hero fraction.
double heroImageWidthFraction(double windowWidth, double paddingLeft, double paddingRight, const CardLayoutDimensions& dimensions);
// Every card after the first: the secondary fraction; the first: the first-item fraction in a
// single column or with two or more cards, else the single-item fraction.
double resolveItemWidthFraction(std::size_t index, std::size_t count, const CardLayoutDimensions& dimensions);

enum class SpineState { gone, hiding, peeking };
QString toString(SpineState state);  // "SpineState.gone"
SpineState spineStateFor(std::size_t cardCount, bool singleColumn, double scrollOffset, double firstWidth, double secondaryWidth);

// The card row's snap offsets (each puts a card's right edge plus one margin at the viewport's
// right edge) and the one a release at `velocity` settles on (the nearest to the offset moved
// half a secondary card along a fling faster than `toleranceVelocity`; the later of two equally
// near). Fewer than two cards, or no offset: the current offset.
std::vector<double> snapOffsets(std::size_t count, double firstWidth, double secondaryWidth, double leadingPadding, double margin,
                                double viewportWidth);
double snapTarget(double offset, double velocity, double toleranceVelocity, std::size_t count, double firstWidth, double secondaryWidth,
                  double leadingPadding, double margin, double viewportWidth);

// Locks a wheel or trackpad delta to one axis: the axis of the larger summed magnitude of the
// last ten deltas of the gesture (a tie locks vertically); 30 ms without a delta start a new
// gesture.
class ScrollingDirectionManager {
public:
    static constexpr std::chrono::milliseconds kGesturePause{30};
    QPointF handleScrollDelta(QPointF delta, std::chrono::microseconds now);

private:
    std::deque<QPointF> deltas_;
    std::optional<std::chrono::microseconds> last_;
};

}  // namespace quillane
