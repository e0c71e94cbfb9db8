#pragma once

// The AI writer's buttons: the make button (a prompt where the caret is, its submission, or the
// running generation's stop), the Undo offered after a generation, the row that holds them and
// the make icon in its own colours.

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include "kit/async/subscription.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit {
class AnimationDriver;
}

namespace zyn {
class ZynButton;
class ZynIconButton;
}  // namespace zyn

namespace quillane {

class MakeContext;

// Where the writer's buttons report what the user did ("Make Command Initialized", "Make
// Submitted", "Make Aborted", "Make Undone").
using MakeAnalyticsSink = std::function<void(AnalyticsEvent)>;

// The make icon drawn in its own colours at `size`: the light set in a light theme, the dark set
// in a dark one (16, 20 and 24 pixel files).
zyn::QuillaneIconProps coloredMakeIconProps(bool dark, double size);
class ColoredMakeIcon final : public QWidget {
    Q_OBJECT
public:
    explicit ColoredMakeIcon(double size = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// The make button's 20 x 20 mark, driven by three inputs: the theme (its colours), hover (the
// bolt grows a little) and working (the bolt shrinks inside a ring whose arc turns while the
// generation runs). Each input moves over 180 ms; the turn takes 1.2 s.
class MakeButtonMark final : public QWidget {
    Q_OBJECT
public:
    explicit MakeButtonMark(QWidget* parent = nullptr);
    ~MakeButtonMark() override;

    void setInputs(bool dark, bool hovered, bool working);
    bool dark() const { return dark_; }
    bool hovered() const { return hovered_; }
    bool working() const { return working_; }
    // 0 idle to 1 fully in the state.
    double hoverAmount() const;
    double workingAmount() const;
    // The ring's turn, 0 to 1 (stands still while idle).
    double turn() const;

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool dark_ = false, hovered_ = false, working_ = false;
    std::unique_ptr<kit::AnimationDriver> hover_, work_, spin_;
};

// The make button: a fully rounded contained pill 32 high (a circle while idle), no padding,
// pressed to 0.95. Its row:
// a lead that opens to 10 while making, the mark, and "Stop" (6 before, 12 after) that unfolds
// while making (180 ms, ease in and out). "Make with AI" is its tooltip while idle (18 from it).
// A press while making stops the generation ("Make Aborted"); while idle it inserts a prompt
// where the caret is ("Make Command Initialized", trigger "button") or submits the prompt there
// ("Make Submitted").
class MakeButton final : public QWidget {
    Q_OBJECT
public:
    MakeButton(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent = nullptr);
    ~MakeButton() override;

    bool isMaking() const { return making_; }
    MakeButtonMark* mark() const { return mark_; }
    zyn::ZynButton* button() const { return button_; }
    // How far "Stop" has unfolded, 0 to 1.
    double unfolded() const;
    void press();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Content;
    void refresh(bool animate);

    std::shared_ptr<MakeContext> context_;
    MakeAnalyticsSink track_;
    zyn::ZynButton* button_ = nullptr;
    Content* content_ = nullptr;
    MakeButtonMark* mark_ = nullptr;
    std::unique_ptr<kit::AnimationDriver> unfold_;
    kit::Subscription sessions_;
    bool making_ = false;
    bool hovered_ = false;
};

// The Undo offered after a generation: a text-style icon button with arrow_undo and "Undo"; a
// press undoes the generation's edit ("Make Undone").
class MakeUndoButton final : public QWidget {
    Q_OBJECT
public:
    MakeUndoButton(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent = nullptr);
    zyn::ZynIconButton* button() const { return button_; }
    void press();
    QSize sizeHint() const override;

private:
    std::shared_ptr<MakeContext> context_;
    MakeAnalyticsSink track_;
    zyn::ZynIconButton* button_ = nullptr;
};

// The row of the writer's buttons: Undo and 2 pixels before the make button while Undo is
// offered, the make button alone otherwise.
class MakeToolbar final : public QWidget {
    Q_OBJECT
public:
    MakeToolbar(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent = nullptr);
    ~MakeToolbar() override;

    MakeButton* makeButton() const { return make_; }
    MakeUndoButton* undoButton() const { return undo_; }

private:
    void refresh();

    std::shared_ptr<MakeContext> context_;
    MakeButton* make_ = nullptr;
    MakeUndoButton* undo_ = nullptr;
    QWidget* gap_ = nullptr;
    kit::Subscription undoArmed_;
};

}  // namespace quillane
