/*
 * Draws a pill-shaped single-line field with a search icon and places its parts by hand: the text
 * editor, a clear button while there is text, and an optional action widget at the right end. Text
 * changes, resizes, a new action and the callback of slide_ all lead to layoutParts, which
 * computes every position again. slide_ is 1 when the action is out to the right and 0 when it is
 * in place. The text lives in the controller given in the props, which must not be null.
 */
#include "ui/quillane/ui/textfields/simple_form_field.h"

#include "kit/widgets/curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace quillane {

namespace {

constexpr int kIconLead = 14;
constexpr int kIconSize = 16;
constexpr int kIconTrail = 6;
constexpr int kGapBeforeClear = 16;
constexpr int kActionLead = 10;
constexpr int kActionTrail = 4;
// The space kept free at the right end when there is no action.
constexpr int kEmptyEnd = 20;

// The clear icon: a press empties the field.
class ClearButton final : public QWidget {
public:
    ClearButton(std::function<void()> onClear, QWidget* parent) : QWidget(parent), onClear_(std::move(onClear)) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kIconSize, kIconSize);
        setObjectName(QStringLiteral("SimpleFormFieldClear"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        zyn::QuillaneIconProps props;
        props.icon = zyn::QuillaneIcons::dismiss;
        props.size = kIconSize;
        props.color = theme.colorScheme().textSecondary;
        zyn::paintQuillaneIcon(painter, rect(), props, zyn::iconDefaultsAt(this));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from travelling on to the field behind the button.
        event->accept();
        if (onClear_) onClear_();
    }

private:
    std::function<void()> onClear_;
};

}  // namespace

// The editor and the clear button are created before the slide is moved and the listener added,
// because layoutParts and textChanged use both pointers unchecked.
SimpleFormField::SimpleFormField(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), slide_(this, kSlideMs, kit::curves::easeInOutCubic(), [this] { layoutParts(); }) {
    Q_ASSERT(props_.controller);
    setFixedHeight(kHeight);
    kit::editor::AttributedTextField::Props p;
    p.controller = props_.controller;
    applyTheme(p, zyn::QuillaneTheme::of(this));
    p.hintText = props_.hint;
    p.caretWidth = 1;
    p.caretRadius = 0;
    p.maxLines = 1;
    p.keyboardHandlers = props_.keyboardHandlers;
    p.selectorHandlers = props_.selectorHandlers;
    p.onPerformAction = [this](kit::editor::TextInputAction action) {
        // The done key gives up the focus and leaves the text as it is.
        if (action == kit::editor::TextInputAction::done) field_->clearFocus();
    };
    field_ = new kit::editor::AttributedTextField(std::move(p), this);
    // Setting the focus on this widget puts it into the editor.
    setFocusProxy(field_);
    clear_ = new ClearButton([this] { clear(); }, this);
    slide_.jumpTo(1);
    if (props_.action) {
        action_ = props_.action;
        action_->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        action_->show();
        // From the 1 set above, so an action given at construction slides in too.
        slide_.setTarget(0);
    }
    listening_ = props_.controller->addListener([this] { textChanged(); });
    // The controller may already hold text, for which no change will be reported.
    textChanged();
    if (props_.autofocus) field_->setFocus();
    zyn::QuillaneTheme::depend(this, [this] {
        // The text, hint, caret and selection in the new theme's colours (the text typed so far
        // stays).
        kit::editor::AttributedTextField::Props restyled = field_->props();
        applyTheme(restyled, zyn::QuillaneTheme::of(this));
        field_->setProps(std::move(restyled));
        update();
    });
}

void SimpleFormField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is taken at the first showing only; hiding the field and showing it again leaves the
    // focus where the user put it.
    if (!props_.autofocus || autofocused_) return;
    autofocused_ = true;
    field_->setFocus(Qt::OtherFocusReason);
}

void SimpleFormField::applyTheme(kit::editor::AttributedTextField::Props& props, const zyn::QuillaneThemeData& theme) {
    props.textStyle = theme.textTheme().controlsSingle;
    if (!props.textStyle.color) props.textStyle.color = theme.colorScheme().textPrimary;
    // Derived after the text colour is settled, so the hint differs from the text in colour alone.
    props.hintStyle = props.textStyle.withColor(theme.colorScheme().textSecondary);
    props.caretColor = theme.colorScheme().textPrimary;
    props.selectionColor = theme.colorScheme().selection;
}

SimpleFormField::~SimpleFormField() = default;

// Replaces the action, or removes it when given null. The field becomes the widget's parent and
// deletes the one it gives up, so callers must not use an old action afterwards. The same action
// again changes nothing and does not restart the slide.
void SimpleFormField::setAction(QWidget* action) {
    if (action == action_) return;
    if (action_) {
        // The old one slides out, then goes.
        leaving_ = action_.data();
        action_.clear();
    }
    if (action) {
        // There is one slide for both, so a replaced action does not slide out: it is scheduled
        // for deletion and the new one comes in.
        if (leaving_) leaving_->deleteLater();
        action_ = action;
        action_->setParent(this);
        action_->show();
        slide_.jumpTo(1);
        slide_.setTarget(0);
    } else {
        slide_.setTarget(1);
    }
    layoutParts();
}

bool SimpleFormField::clearButtonShown() const { return clear_->isVisible(); }

void SimpleFormField::clear() {
    // Setting the text runs textChanged through the listener, which hides the button; onClear
    // comes last and finds the controller already empty.
    props_.controller->setText(kit::editor::AttributedText());
    props_.controller->setSelection(kit::editor::TextSelection::collapsed(0));
    if (props_.onClear) props_.onClear();
}

void SimpleFormField::textChanged() {
    clear_->setVisible(!props_.controller->text().isEmpty());
    layoutParts();
}

QSize SimpleFormField::sizeHint() const { return QSize(320, kHeight); }

void SimpleFormField::resizeEvent(QResizeEvent*) { layoutParts(); }

void SimpleFormField::layoutParts() {
    const int w = width();
    QWidget* shownAction = action_ ? action_.data() : leaving_.data();
    // The old action has fully slid out. deleteLater waits for the event loop, so the widget is
    // not destroyed inside a handler that may still be running.
    if (leaving_ && slide_.value() >= 1.0) {
        leaving_->deleteLater();
        leaving_.clear();
        shownAction = action_;
    }
    // The end area's width follows the action in or out.
    const double t = action_ ? 1.0 - slide_.value() : (leaving_ ? 1.0 - slide_.value() : 0.0);
    const auto sizeOf = [](QWidget* w) { return w->sizeHint().expandedTo(w->minimumSize()); };
    const int actionWidth = shownAction ? kActionLead + sizeOf(shownAction).width() + kActionTrail : kEmptyEnd;
    // A 60 wide action takes 10 + 60 + 4 = 74. Halfway through the slide t is 0.5 and the end area
    // is 20 + 54 * 0.5 = 47, so the text gives way gradually.
    const int endWidth = int(kEmptyEnd + (actionWidth - kEmptyEnd) * t);
    int right = w - endWidth;
    if (shownAction) {
        const QSize size = sizeOf(shownAction);
        // In a 320 wide field that action rests at 320 - 4 - 60 = 256; at slide 1 a full width is
        // added, 576, beyond the right edge.
        const int x = w - kActionTrail - size.width() + int(slide_.value() * w);
        shownAction->setGeometry(x, (kHeight - size.height()) / 2, size.width(), size.height());
    }
    if (clear_->isVisible()) {
        clear_->move(right - kIconSize, (kHeight - kIconSize) / 2);
        // The text has to end before the button as well. At width 320 without an action, right
        // goes from 300 to 284 and the text ends at 268.
        right -= kIconSize;
    }
    const int textLeft = kIconLead + kIconSize + kIconTrail;
    const int textRight = right - kGapBeforeClear;
    const int fieldHeight = field_->sizeHint().height();
    // In a very narrow field the right end would fall left of the text's start at 36; the width
    // then stays 0 instead of going negative.
    field_->setGeometry(textLeft, (kHeight - fieldHeight) / 2, std::max(0, textRight - textLeft), fieldHeight);
    update();
}

void SimpleFormField::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Inset by half a pixel, so that the one pixel border lies wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, kHeight / 2.0, kHeight / 2.0);
    painter.fillPath(pill, theme.colorScheme().fillSubtle);
    if (props_.showBorder) {
        painter.setPen(QPen(theme.colorScheme().fill, 1));
        painter.drawPath(pill);
    }
    zyn::QuillaneIconProps icon;
    icon.icon = zyn::QuillaneIcons::search;
    icon.size = kIconSize;
    icon.color = theme.colorScheme().textSecondary;
    zyn::paintQuillaneIcon(painter, QRectF(kIconLead, (kHeight - kIconSize) / 2.0, kIconSize, kIconSize), icon,
                           zyn::iconDefaultsAt(this));
}

}  // namespace quillane

#include "moc_simple_form_field.cpp"
