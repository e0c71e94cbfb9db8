/*
 * Builds the tutorial's coachmark cards, each from a set of props that a shared helper turns into
 * a named bubble. Numbered cards get a counter that rises when the entrance ends; the cards in
 * between pass step 0 and have none. Lines and action buttons are given as builder functions, so
 * whatever they capture must outlive the call that made the card. The last card adds a chain of
 * its own: entrance, counter, strike through the title's word, then a doodle drawn over it.
 * Callers own placement and showing, and hear of choices through the callbacks they pass.
 */
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"

#include "kit/async/clock.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <chrono>
#include <limits>
#include <memory>

namespace quillane {

namespace {

using zyn::CoachmarkAlignment;
using zyn::CoachmarkLinePiece;
using zyn::CoachmarkLineStyle;

// Width limit for cards that hold a single short line, which then take the width their content
// asks for.
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
// The total shown by each counter; the numbered cards below pass steps 1 to 6, so a new numbered
// card means changing this as well.
constexpr int kSteps = 6;

// A line is put together from pieces of text, a key icon or both: enter() shows the icon alone,
// returnKey() the word and the icon.
CoachmarkLinePiece text(QString t) { return {std::move(t), std::nullopt}; }
CoachmarkLinePiece down() { return {QString(), zyn::QuillaneIcons::key_arrow_down}; }
CoachmarkLinePiece enter() { return {QString(), zyn::QuillaneIcons::key_return}; }
CoachmarkLinePiece returnKey() { return {QStringLiteral("Return"), zyn::QuillaneIcons::key_return}; }
CoachmarkLinePiece slash() { return {QString(), zyn::QuillaneIcons::key_slash}; }

// Gives back a builder, not a widget: the line is made when the card calls it.
std::function<QWidget*()> body(std::vector<CoachmarkLinePiece> pieces) { return zyn::coachmarkLine(std::move(pieces), CoachmarkLineStyle::body); }
std::function<QWidget*()> title(std::vector<CoachmarkLinePiece> pieces) { return zyn::coachmarkLine(std::move(pieces), CoachmarkLineStyle::title); }

// A card; a numbered one (`step` > 0) counts from step − 1 to step once it has grown in.
zyn::Coachmark* card(QWidget* parent, const char* name, zyn::Coachmark::Props props, int step) {
    // The completion callback has to be in the props before the bubble exists, so it holds a
    // shared pointer that is filled in after construction. Being a QPointer, it reads null again
    // once the bubble is deleted.
    auto bubble = std::make_shared<QPointer<zyn::Coachmark>>();
    if (step > 0) {
        // Step 4 starts as 3 of 6 and becomes 4 when the entrance completes.
        props.progress = std::pair{step - 1, kSteps};
        // A callback already set by the caller is kept and run after the counter has risen; card 6
        // relies on this for its strike.
        auto previous = props.onAnimationCompleted;
        props.onAnimationCompleted = [bubble, step, previous] {
            if (*bubble && (*bubble)->progress()) (*bubble)->progress()->setCurrent(step);
            if (previous) previous();
        };
    }
    auto* made = new zyn::Coachmark(std::move(props), parent);
    *bubble = made;
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// Cards the pointer goes through, to what lies under them.
zyn::Coachmark* passThrough(zyn::Coachmark* bubble) {
    // The attribute covers the bubble's children too, so a button in such a card could not be
    // clicked; the cards passed here have no actions.
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWidget* shadow = bubble->shadow()) shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bubble;
}

// Sets only what each card must choose; the other fields keep their defaults until the caller
// fills them in.
zyn::Coachmark::Props props(CoachmarkAlignment alignment, double width) {
    zyn::Coachmark::Props p;
    p.alignment = alignment;
    p.maxWidth = width;
    return p;
}

// The celebration's scribble, "assets/images/doodle_tutorial_done" (animation "Timeline"): a
// loop around the struck word and three sparks beside it, drawn in the card's light text colour.
constexpr std::int64_t kDoneDoodleMs = 900;
// Coordinates are in a 120 by 60 space scaled to the rect, while the pen width stays 2.5 at any
// size. The loop is drawn over the first 0.7 of the progress and the sparks over the last 0.4, so
// they overlap: at 0.35 half of the loop is asked for and no spark, at 0.8 the loop is whole and
// the sparks are half grown.
void paintDoneDoodle(QPainter& painter, const QRectF& rect, double progress) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double sx = rect.width() / 120.0, sy = rect.height() / 60.0;
    const auto at = [&](double x, double y) { return QPointF(rect.left() + x * sx, rect.top() + y * sy); };
    QPen pen(QColor::fromRgba(0xFFF7F7FF), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath loop(at(20, 50));
    loop.cubicTo(at(0, 40), at(10, 12), at(50, 14));
    loop.cubicTo(at(90, 16), at(100, 44), at(64, 52));
    loop.cubicTo(at(44, 56), at(28, 52), at(24, 44));
    painter.drawPath(drawings::partialPath(loop, std::min(1.0, progress / 0.7)));
    const double sparks = std::clamp((progress - 0.6) / 0.4, 0.0, 1.0);
    for (const auto& [from, to] : {std::pair{at(104, 22), at(116, 14)}, std::pair{at(106, 32), at(119, 32)}, std::pair{at(104, 42), at(116, 50)}}) {
        // Each spark grows from its inner end. At zero it is skipped, because the round cap would
        // leave a dot.
        if (sparks > 0) painter.drawLine(from, from + (to - from) * sparks);
    }
    painter.restore();
}

// Card 6's title: "You’re all " and "done" struck through once `strike` turns true; 250 ms after
// that the doodle plays over it (if loaded), in a box from the title's left edge to 24 past its
// right and from 36 above it to 4 below, fitted to the right centre.
class DoneTitle final : public QWidget {
public:
    DoneTitle() {
        setObjectName(QStringLiteral("tutorialDoneTitle"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // No spacing is needed: the trailing blank in the first label parts the two words.
        row->setSpacing(0);
        lead_ = new QLabel(QStringLiteral("You’re all "));
        word_ = new QLabel(QStringLiteral("done"));
        zyn::AnimatedStrikethrough::Props strike;
        strike.text.text = QStringLiteral("done");
        strike.thickness = 4;
        strike_ = new zyn::AnimatedStrikethrough(strike, word_);
        row->addWidget(lead_, 0, Qt::AlignVCenter);
        row->addWidget(strike_, 0, Qt::AlignVCenter);
        // Spare width goes to the right of the words, but it still counts towards the title's box,
        // which the doodle is placed by.
        row->addStretch(1);
        doodle_ = new VectorAnimation(this, kDoneDoodleMs, false);
        // Must come after the labels and the strikethrough are made, since restyle() uses all
        // three; the direct call below gives the first styling.
        zyn::QuillaneTheme::depend(this, [this] { restyle(); });
        restyle();
    }
    ~DoneTitle() override {
        if (timer_) timer_->cancel();
    }

    // Works once: a second call finds the word struck and returns, so there is never a second
    // timer or doodle. The timer's callback holds a QPointer, and the destructor cancels the timer
    // as well.
    void strike() {
        zyn::AnimatedStrikethrough::Props p = strike_->props();
        if (p.struck) return;
        p.struck = true;
        strike_->setProps(p);
        QPointer<DoneTitle> self(this);
        timer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(250), [self] {
            if (self) self->showDoodle();
        });
    }
    bool doodleShown() const { return overlay_ != nullptr; }

protected:
    // The doodle lies in the title's parent and does not move along by itself, so each move or
    // resize of the title places it again.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) placeDoodle();
        return QWidget::event(e);
    }

private:
    // A child of the title's parent, because the box reaches above and to the right of the title
    // and a child of the title would be clipped to it. It lets the mouse through, so that it takes
    // no clicks from what it covers.
    class Overlay final : public QWidget {
    public:
        Overlay(QWidget* parent, VectorAnimation* animation) : QWidget(parent), animation_(animation) {
            setObjectName(QStringLiteral("tutorialDoneDoodle"));
            setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(animation, &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            // The overlay can outlive the title, which owns the animation; the pointer is then
            // null and nothing is painted.
            if (!animation_ || !animation_->isLoaded()) return;
            QPainter painter(this);
            // Fitted into the box (2 : 1), aligned to the right centre.
            const double h = std::min(double(height()), width() / 2.0);
            // A title of 200 by 30 gives an overlay of 224 by 70: h is 70, and the drawing is 140
            // by 70 starting at x = 84. With a title of 100 by 30 the width decides: h is 62, and
            // the drawing starts at x = 0, y = 4.
            const QRectF box(width() - 2 * h, (height() - h) / 2, 2 * h, h);
            paintDoneDoodle(painter, box, animation_->progress());
        }

    private:
        QPointer<VectorAnimation> animation_;
    };

    void restyle() {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        for (QLabel* label : {lead_, word_}) {
            label->setFont(theme.textTheme().h2.toFont());
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
            label->setPalette(p);
        }
        // Starts from the current props, so a theme change after the strike leaves the word
        // struck.
        zyn::AnimatedStrikethrough::Props p = strike_->props();
        p.text.style = theme.textTheme().h2;
        strike_->setProps(p);
    }
    void showDoodle() {
        // Checked once, when the timer fires: an animation not loaded by then means no doodle, as
        // strike() does not run again.
        if (!doodle_->isLoaded() || !parentWidget()) return;
        overlay_ = new Overlay(parentWidget(), doodle_);
        // Needs overlay_ to be set, otherwise it returns without placing anything.
        placeDoodle();
        overlay_->show();
        overlay_->raise();
        if (isVisible()) doodle_->play();
    }
    void placeDoodle() {
        if (!overlay_) return;
        // In the parent's coordinates: a title at (20, 60) of 200 by 30 puts the overlay at (20,
        // 24) with 224 by 70.
        const QRect title(mapTo(parentWidget(), QPoint(0, 0)), size());
        overlay_->setGeometry(title.adjusted(0, -36, 24, 4));
    }

    QLabel* lead_;
    QLabel* word_;
    zyn::AnimatedStrikethrough* strike_;
    VectorAnimation* doodle_;
    // Owned by the title's parent, which may delete it first; hence a pointer that clears itself.
    QPointer<Overlay> overlay_;
    std::shared_ptr<kit::Timer> timer_;
};

}  // namespace

// Built on first use and kept for the whole run, so the reference stays valid. The order is the
// order of card 3's buttons. The writing hand carries the variation selector U+FE0F, which asks
// for its emoji form.
const std::vector<ListTitleSuggestion>& listTitleSuggestions() {
    static const std::vector<ListTitleSuggestion> suggestions{
        {QStringLiteral("📓"), QStringLiteral("Meeting notes")},
        {QStringLiteral("✍\uFE0F"), QStringLiteral("Project plan")},
        {QStringLiteral("🍎"), QStringLiteral("Groceries")},
    };
    return suggestions;
}

// Card 4 makes one button per entry, in this order, and hands the same text back when it is
// pressed.
const QStringList& taskSuggestions() {
    static const QStringList suggestions{QStringLiteral("Update slide deck"), QStringLiteral("Share outline doc"), QStringLiteral("Apples")};
    return suggestions;
}

// The texts are read from the current localization while the card is being made.
zyn::Coachmark* TutorialCoachmark1(QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    auto p = props(CoachmarkAlignment::bottomLeft, 272);
    p.title = t.introCoachmark1title();
    p.subtitle = t.introCoachmark1subtitleDesktop();
    return card(parent, "tutorialCoachmark1", std::move(p), 1);
}

zyn::Coachmark* TutorialCoachmark2(QWidget* parent) {
    auto p = props(CoachmarkAlignment::topLeft, 322);
    p.title = AppLocalizations::current().introCoachmark2titleDesktop();
    p.subtitleLine = body({text("Click, or press"), down(), text("then"), enter()});
    return card(parent, "tutorialCoachmark2", std::move(p), 2);
}

// Has no counter, and also serves as cards 3p2 and 5p3 under other names, so a change to its line
// or width shows in all three.
zyn::Coachmark* TutorialCoachmark2p2(QWidget* parent) {
    auto p = props(CoachmarkAlignment::topLeft, kUnlimited);
    p.subtitleLine = body({text("Now press"), returnKey()});
    return card(parent, "tutorialCoachmark2p2", std::move(p), 0);
}

zyn::Coachmark* TutorialCoachmark3(QWidget* parent, std::function<void(const ListTitleSuggestion&)> onSuggestionSelected) {
    const AppLocalizations& t = AppLocalizations::current();
    auto p = props(CoachmarkAlignment::topLeft, 427);
    p.title = t.introCoachmark3Title();
    p.subtitleLine = body({text("Then press"), enter()});
    p.hint = t.introCoachmarkIdeasHint();
    for (const ListTitleSuggestion& suggestion : listTitleSuggestions()) {
        // Captures copies, since the button is built later than this loop step and pressed later
        // still. A null callback makes the press do nothing.
        p.actions.push_back([suggestion, onSuggestionSelected]() -> QWidget* {
            zyn::ZynButton::Props b;
            // Joined with two blanks, as in "🍎  Groceries"; the callback gets the emoji and the
            // title apart, not this label.
            b.label = suggestion.emoji + QStringLiteral("  ") + suggestion.title;
            b.borderRadius = 8;
            b.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::bright);
            b.onPressed = [suggestion, onSuggestionSelected] {
                if (onSuggestionSelected) onSuggestionSelected(suggestion);
            };
            auto* button = new zyn::ZynButton(std::move(b));
            button->setObjectName(QStringLiteral("tutorialTitleSuggestion"));
            return button;
        });
    }
    return card(parent, "tutorialCoachmark3", std::move(p), 3);
}

zyn::Coachmark* TutorialCoachmark3p2(QWidget* parent) {
    zyn::Coachmark* bubble = TutorialCoachmark2p2(parent);
    // Replaces the name given by the card it is built from, so that the two can be told apart by
    // object name.
    bubble->setObjectName(QStringLiteral("tutorialCoachmark3p2"));
    return bubble;
}

zyn::Coachmark* TutorialCoachmark4(QWidget* parent, std::function<void(const QString&)> onTaskSelected) {
    const AppLocalizations& t = AppLocalizations::current();
    auto p = props(CoachmarkAlignment::topLeft, 407);
    p.title = t.introCoachmark4Title();
    p.subtitleLine = body({text("Add a title, then press"), returnKey()});
    p.hint = t.introCoachmarkIdeasHint();
    // Task and callback are copied into each action, as with card 3's buttons, and a null callback
    // is ignored here too.
    for (const QString& task : taskSuggestions())
        p.actions.push_back(zyn::coachmarkSuggestion(task, [task, onTaskSelected] {
            if (onTaskSelected) onTaskSelected(task);
        }));
    return card(parent, "tutorialCoachmark4", std::move(p), 4);
}

zyn::Coachmark* TutorialCoachmark4p2(QWidget* parent) {
    auto p = props(CoachmarkAlignment::topLeft, 263);
    p.titleLine = title({text("Now press"), returnKey()});
    // Rich text with the colour written into the string, so "Tip: " keeps it whatever the theme
    // says.
    p.hint = QStringLiteral("<span style=\"color:#F7F7FF\">Tip: </span>Type “today at 2pm” directly in the task title to add a due date");
    return card(parent, "tutorialCoachmark4p2", std::move(p), 0);
}

zyn::Coachmark* TutorialCoachmark5(QWidget* parent) {
    auto p = props(CoachmarkAlignment::topLeft, 344);
    p.title = AppLocalizations::current().introCoachmark5Title();
    p.subtitleLine = body({text("Press"), slash(), text("to open the menu")});
    // Applied to the finished card, since both the bubble and its shadow have to exist by then.
    return passThrough(card(parent, "tutorialCoachmark5", std::move(p), 5));
}

zyn::Coachmark* TutorialCoachmark5p2(QWidget* parent) {
    auto p = props(CoachmarkAlignment::topLeft, kUnlimited);
    p.titleLine = title({text("Press"), down(), text("then"), returnKey()});
    return passThrough(card(parent, "tutorialCoachmark5p2", std::move(p), 0));
}

zyn::Coachmark* TutorialCoachmark5p3(QWidget* parent) {
    // Every call makes a new bubble, so letting the pointer through here leaves cards 2p2 and 3p2
    // taking it.
    zyn::Coachmark* bubble = passThrough(TutorialCoachmark2p2(parent));
    bubble->setObjectName(QStringLiteral("tutorialCoachmark5p3"));
    return bubble;
}

zyn::Coachmark* TutorialCoachmark6(QWidget* parent, std::function<void()> onDone) {
    // The card's own controller, handed to the bubble and started at once; it is a child object
    // of the bubble's parent until the bubble exists, then goes with the bubble.
    auto title = std::make_shared<QPointer<DoneTitle>>();
    // The local `title` hides the helper of that name in this function; the title line is
    // therefore a builder written out here.
    auto p = props(CoachmarkAlignment::center, 338);
    // The builder notes the title it made in the shared pointer, which is how the completion
    // callback below finds it; if the title is gone by then, the strike is skipped.
    p.titleLine = [title]() -> QWidget* {
        auto* made = new DoneTitle;
        *title = made;
        return made;
    };
    p.subtitle = AppLocalizations::current().introCoachmark6Subtitle();
    p.actions.push_back(zyn::coachmarkSuggestion(QStringLiteral("Sounds good 👍"), [onDone] {
        if (onDone) onDone();
    }));
    auto controller = std::make_shared<std::unique_ptr<kit::AnimationDriver>>(std::make_unique<kit::AnimationDriver>(parent, kit::AnimationDriver::Options{300}));
    p.controller = controller->get();
    p.onAnimationCompleted = [title] {
        if (*title) (*title)->strike();
    };
    // With step 6 the helper wraps the callback set above: at the end of the entrance the counter
    // goes from 5 to 6 first, then the word is struck. The controller is started only after this,
    // when the callback can already reach the bubble.
    zyn::Coachmark* bubble = card(parent, "tutorialCoachmark6", std::move(p), 6);
    // The controller lives as long as the bubble.
    QObject::connect(bubble, &QObject::destroyed, [controller] { controller->reset(); });
    (*controller)->forward();
    return bubble;
}

}  // namespace quillane
