#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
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

// A key's symbol inside tutorial text ("Then press ⏎"): a stadium outline 1.5 wide in
// `fillStrong` around an optional label and a 16-pixel icon, padded 4 above and below and 8 (with a
// label) or 4 (without) at the sides.
class CoachmarkKeySymbol final : public QWidget {
    Q_OBJECT
public:
    CoachmarkKeySymbol(QString label, QuillaneIconData icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QuillaneIconData icon_;
};

// One line of a bubble's text: pieces of text in `style` (the bubble's dark theme) with key
// symbols between them, each symbol centred on the line. A piece is text or a symbol.
struct CoachmarkLinePiece {
    QString text;
    std::optional<QuillaneIconData> symbol;  // a key cap with `text` as its label (may be empty)
};
enum class CoachmarkLineStyle { title, body };
std::function<QWidget*()> coachmarkLine(std::vector<CoachmarkLinePiece> pieces, CoachmarkLineStyle style);

// A suggestion of the tutorial's bubbles: a bright pill with the label (legible at rest on the
// purple in the bubble's dark theme), calling onPressed.
std::function<QWidget*()> coachmarkSuggestion(QString label, std::function<void()> onPressed);

// The purple bubble of the in-app tutorial: title and step counter, explanation, hint and
// suggestion buttons, its content in the dark theme whatever the window's. It unrolls from its
// alignment point and fades in, on its own 300 ms driver or an outside one.
class Coachmark final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        CoachmarkAlignment alignment = CoachmarkAlignment::bottomLeft;
        double maxWidth = 272;  // infinity: as wide as the content
        QString title;
        std::optional<std::pair<int, int>> progress;  // current, total
        QString subtitle;
        QString hint;
        // Lines built instead of the plain title and subtitle (texts with key symbols, an animated
        // title); each is asked again whenever the bubble builds its content. `coachmarkLine`
        // builds the common kind.
        std::function<QWidget*()> titleLine;
        std::function<QWidget*()> subtitleLine;
        // The suggestions, any components, in order; each builder is asked again whenever the
        // bubble builds its content (a new configuration).
        std::vector<std::function<QWidget*()>> actions;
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
    // The suggestion buttons' row: a horizontal scroll view whose hidden ends are tinted.
    QWidget* actionsRow() const { return actionsRow_; }
    // The shadow under the bubble, a sibling painted below it (none without a parent).
    QWidget* shadow() const { return shadow_; }
    // The part of the bubble shown now (it unrolls from its alignment point).
    QRectF shownRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Shadow;
    void build();
    void apply();
    void placeShadow();

    Props props_;
    std::unique_ptr<kit::AnimationDriver> own_;
    kit::AnimationDriver* driver_ = nullptr;
    int listener_ = -1;
    QWidget* content_ = nullptr;
    CoachmarkProgress* progress_ = nullptr;
    QWidget* actionsRow_ = nullptr;
    QPointer<QWidget> shadow_;
};

}  // namespace zyn
