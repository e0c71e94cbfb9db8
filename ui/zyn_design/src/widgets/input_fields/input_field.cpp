/*
 * Implements a single-line text field: a painted pill around an editor widget, with leading and
 * trailing widgets beside it. Typed text goes into the controller, whose listener calls onChanged
 * and emits changed; focus and hover emit changed too, and that signal drives the clear button.
 * The field uses either the caller's controller or one it owns, and takeController binds the
 * listener and the input method to it. setProps and theme changes go through rebuildText, which
 * hands the editor a full new set of props, while the pill's colours are resolved again at each
 * paint.
 */
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zyn {

using kit::editor::AttributedText;
using kit::editor::TextFieldContext;
using kit::editor::TextSelection;
using Result = kit::editor::TextFieldKeyboardHandlerResult;

namespace {
// The pen is centred on its path, so painting insets the pill by half of this to keep the whole
// stroke inside the widget.
constexpr double kBorderWidth = 1.5;
double platformHeight() { return platformAdaptiveValue(40.0, 44.0); }
}  // namespace

// Has the shape of a TextFieldCallback, so it can serve directly as a submit or tap-outside
// action; the text is left as it is.
void unfocusTextField(AttributedTextEditingController&, kit::FocusNode& focusNode) { focusNode.unfocus(); }

InputFieldDecoration InputFieldDecoration::make() {
    InputFieldDecoration decoration;
    decoration.height = platformHeight();
    return decoration;
}

kit::TextStyle InputFieldDecoration::defaultResolveTextStyle(const QuillaneThemeData& theme, bool isEnabled) {
    const auto& c = theme.colorScheme();
    // Disabled text gets the same half-transparent colour as a disabled hint.
    return theme.textTheme().controlsSingle.withColor(isEnabled ? c.textPrimary : kit::withOpacity(c.textSecondary, 0.5));
}

kit::TextStyle InputFieldDecoration::defaultResolveHintTextStyle(const QuillaneThemeData& theme, bool isEnabled) {
    const auto& c = theme.colorScheme();
    return theme.textTheme().controlsSingle.withColor(isEnabled ? c.textSecondary : kit::withOpacity(c.textSecondary, 0.5));
}

QColor InputFieldDecoration::defaultResolveBackgroundColor(const QuillaneThemeData& theme, bool isEnabled,
                                                           bool isHovered, bool hasFocus) {
    const auto& c = theme.colorScheme();
    // A disabled field stays subtle even when hovered or focused.
    return isEnabled && (isHovered || hasFocus) ? c.fill : c.fillSubtle;
}

// The hover argument is unnamed because the border ignores it; it remains so that the signature
// fits the decoration's resolver.
QColor InputFieldDecoration::defaultResolveBorderColor(const QuillaneThemeData& theme, bool isEnabled, bool,
                                                       bool hasFocus) {
    const auto& c = theme.colorScheme();
    if (!isEnabled) return c.fillSubtle;
    return hasFocus ? c.fillStrong : c.fill;
}

InputField::InputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes first because the editor created next needs controller_. The text styles and key
    // handlers follow later through rebuildText.
    takeController();
    kit::editor::AttributedTextField::Props fieldProps;
    fieldProps.controller = controller_;
    textField_ = new kit::editor::AttributedTextField(std::move(fieldProps), this);
    focusNode_ = new kit::FocusNode(textField_, QStringLiteral("InputField"));
    connect(focusNode_, &kit::FocusNode::focusChanged, this, [this] {
        update();
        emit changed();
    });
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    // The builders run after the focus node exists: defaultTrailingBuilder asks for the focus at
    // once to set its button's first state. They are run only here, so the widgets they return
    // stay for the life of the field.
    for (QWidget* w : props_.leadingBuilder(*this)) row_->addWidget(w);
    row_->addWidget(textField_, 1);
    for (QWidget* w : props_.trailingBuilder(*this)) row_->addWidget(w);
    QuillaneTheme::depend(this, [this] {
        rebuildText();
        update();
    });
    rebuildText();
    applyEnabled();
    // The box and its text field are one tap-region group; a press elsewhere is outside.
    new kit::TapRegion(this, {QStringLiteral("input-field-%1").arg(quintptr(this), 0, 16), true, false,
                              [this](const kit::PointerEvent&) {
                                  // The callback is copied to a local, so the function being run
                                  // survives if it replaces this field's props.
                                  if (auto callback = props_.onTapOutside) callback(*controller_, *focusNode_);
                              },
                              {}});
    if (props_.autofocus) {
        // The callback runs after a later frame, by which time the field may be deleted; the
        // guarded pointer is then null.
        QPointer<InputField> self(this);
        kit::WindowContext::of(this).scheduler().addPostFrameCallback([self] {
            // Autofocus gives focus only when nothing in the window has it.
            if (self && !QApplication::focusWidget() && self->focusNode_->canRequestFocus())
                self->focusNode_->requestFocus();
        });
        // Requests a frame so that there is one for the callback to follow.
        kit::WindowContext::of(this).scheduler().scheduleFrame();
    }
}

InputField::~InputField() {
    // The text field gives up focus while Qt deletes it, after this field's own parts are gone:
    // that focus change must not reach the field any more.
    disconnect(focusNode_, nullptr, this, nullptr);
}

void InputField::takeController() {
    // The listener on the previous controller is released before another one is chosen.
    subscription_ = {};
    if (props_.controller) {
        controller_ = props_.controller;
        ownedController_.reset();
    } else if (!ownedController_ || controller_ != ownedController_.get()) {
        // A field that loses the caller's controller starts with a new one of its own; the old
        // text is not carried over.
        ownedController_ = std::make_unique<AttributedTextEditingController>();
        controller_ = ownedController_.get();
    }
    // The starting point for telling text changes from others. A notification that leaves the text
    // equal, such as one for a moved caret, still repaints and emits changed but does not call
    // onChanged.
    lastText_ = controller_->text().text();
    subscription_ = controller_->addListener([this] {
        const QString text = controller_->text().text();
        if (text != lastText_) {
            // Stored before the callback runs. If onChanged turns "ab" into "AB", the nested
            // notification compares against "ab", reports "AB" once, and setting "AB" again then
            // finds no difference.
            lastText_ = text;
            if (props_.onChanged) kit::WindowContext::of(this).call([&] { props_.onChanged(text); });
        }
        update();
        emit changed();
    });
    // The connection to the input method wraps the controller in use.
    const bool dark = QuillaneTheme::of(this).brightness() == Brightness::dark;
    inputMethod_ = std::make_unique<kit::editor::InputMethodController>(
        *controller_, kit::editor::InputMethodController::Configuration{
                          kit::editor::TextInputAction::done, props_.mobileTextInputType,
                          props_.mobileTextCapitalization,
                          dark ? kit::editor::KeyboardAppearance::dark : kit::editor::KeyboardAppearance::light});
    inputMethod_->setOnPerformAction([this](kit::editor::TextInputAction action) {
        // A handler for input actions replaces the default entirely. Without one, only the done
        // action submits and other actions do nothing.
        if (props_.onMobileTextInputAction) {
            props_.onMobileTextInputAction(*controller_, action);
        } else if (action == kit::editor::TextInputAction::done && props_.onSubmitted) {
            props_.onSubmitted(*controller_, *focusNode_);
        }
    });
}

void InputField::setProps(Props props) {
    // Both comparisons need the old props, so they are made before the move. After a new
    // controller is taken, rebuildText must follow, because the editor still holds the previous
    // one.
    const bool newController = props.controller != props_.controller;
    const bool wasEnabled = props_.decoration.isEnabled;
    props_ = std::move(props);
    if (newController) takeController();
    rebuildText();
    applyEnabled();
    // Runs only on the step from enabled to disabled. applyEnabled has already barred focus
    // requests, but a focus held from before has to be given up explicitly.
    if (wasEnabled && !props_.decoration.isEnabled && focusNode_->hasFocus()) focusNode_->unfocus();
    // The decoration may bring another height, which sizeHint reports.
    updateGeometry();
    update();
}

void InputField::applyEnabled() {
    const bool enabled = props_.decoration.isEnabled;
    focusNode_->setCanRequestFocus(enabled);
    // The attribute covers the children too, so a disabled field lets presses on its text and
    // buttons through to whatever lies behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void InputField::rebuildText() {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const bool enabled = props_.decoration.isEnabled;
    const kit::TextStyle style = props_.decoration.resolveTextStyle(theme, enabled);
    // The editor's props are built from scratch each time; anything to be kept across a theme
    // change or setProps has to be set here.
    kit::editor::AttributedTextField::Props p;
    p.controller = controller_;
    p.textStyle = style;
    p.hintText = props_.decoration.hintText;
    p.hintStyle = props_.decoration.resolveHintTextStyle(theme, enabled);
    p.caretColor = theme.colorScheme().textPrimary;
    p.selectionColor = theme.colorScheme().selection;
    p.caretWidth = props_.caretWidth;
    // Without an explicit line height it comes from the style: size 14 with a height factor of 1.5
    // gives 21, and with no factor 14.
    p.lineHeight = props_.lineHeight ? *props_.lineHeight : style.size * style.height.value_or(1.0);
    p.padding = props_.padding.value_or(QMarginsF(16, 10, 16, 10));
    p.keyboardHandlers = keyboardHandlers();
    // Must equal the group name given to the TapRegion in the constructor. With different names a
    // press in the text would count as outside the field and run onTapOutside. The address keeps
    // the names of live fields apart.
    p.tapRegionGroupId = QStringLiteral("input-field-%1").arg(quintptr(this), 0, 16);
    textField_->setProps(std::move(p));
    textField_->setFixedHeight(int(props_.decoration.height));
}

std::vector<kit::editor::TextFieldKeyboardHandler> InputField::keyboardHandlers() {
    namespace D = kit::editor::DefaultTextFieldKeyboardHandlers;
    QPointer<InputField> self(this);
    // The order is the precedence. The input-method handlers stand before Enter and Escape, so
    // that a composition in progress on a Mac gets those keys first; clipboard and editing
    // handlers come last and see what the field's own handlers leave.
    std::vector<kit::editor::TextFieldKeyboardHandler> handlers{
        D::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
        D::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
        [self](const QKeyEvent& event, TextFieldContext&) {
            if (!self || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)) return Result::notHandled;
            // Without a submit callback the key is left to the handlers after this one.
            if (!self->props_.onSubmitted) return Result::notHandled;
            auto callback = self->props_.onSubmitted;
            callback(*self->controller_, *self->focusNode_);
            return Result::handled;
        },
        [self](const QKeyEvent& event, TextFieldContext&) {
            if (!self || event.key() != Qt::Key_Escape) return Result::notHandled;
            if (auto callback = self->props_.onDismissed) callback(*self->controller_, *self->focusNode_);
            // Escape counts as handled even when no onDismissed is set.
            return Result::handled;
        },
        [self](const QKeyEvent& event, TextFieldContext& context) {
            if (!self) return Result::notHandled;
            const auto& s = context.controller.selection();
            // An invalid selection counts as offset 0, so Left then moves the focus.
            const int extent = s.isValid() ? s.extentOffset : 0;
            std::optional<kit::TraversalDirection> direction;
            switch (event.key()) {
                case Qt::Key_Up: direction = kit::TraversalDirection::up; break;
                case Qt::Key_Down: direction = kit::TraversalDirection::down; break;
                case Qt::Key_Left:
                    if (extent == 0) direction = kit::TraversalDirection::left;
                    break;
                case Qt::Key_Right:
                    // In "abc", Right at offset 2 is left to the editing handlers and moves the
                    // caret; at offset 3 there is nowhere to go and the focus moves instead. In an
                    // empty text both Left and Right move the focus.
                    if (extent >= context.controller.text().length()) direction = kit::TraversalDirection::right;
                    break;
                default: break;
            }
            if (!direction) return Result::notHandled;
            // When there is no widget to move to, the key is reported as not handled and the later
            // handlers get it.
            return kit::moveFocus(self->textField_, *direction) ? Result::handled : Result::notHandled;
        },
    };
    for (auto& h : D::clipboardHandlers()) handlers.push_back(std::move(h));
    for (auto& h : D::editingHandlers()) handlers.push_back(std::move(h));
    return handlers;
}

bool InputField::hasFocus() const { return focusNode_->hasFocus(); }

QColor InputField::shownBackground() const {
    // Computed from the current hover and focus on each call and not cached, so a change to either
    // has to be followed by update().
    return props_.decoration.resolveBackgroundColor(QuillaneTheme::of(this), props_.decoration.isEnabled, hovered_,
                                                    hasFocus());
}

QColor InputField::shownBorder() const {
    return props_.decoration.resolveBorderColor(QuillaneTheme::of(this), props_.decoration.isEnabled, hovered_,
                                                hasFocus());
}

QSize InputField::sizeHint() const {
    // The width is that of the laid-out row but at least 200; the height comes from the decoration
    // alone.
    return QSize(std::max(200, QWidget::sizeHint().width()), int(props_.decoration.height));
}

void InputField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pill of half the platform height, whatever the decoration's height.
    const double radius = platformHeight() / 2;
    const QRectF box(0, 0, width(), props_.decoration.height);
    QPainterPath path;
    // On a height of 40 the path runs from 0.75 to 39.25 with a radius of 19.25, so the outer edge
    // of the 1.5 stroke meets the box and its radius of 20.
    path.addRoundedRect(box.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2),
                        radius - kBorderWidth / 2, radius - kBorderWidth / 2);
    painter.fillPath(path, shownBackground());
    painter.setPen(QPen(shownBorder(), kBorderWidth));
    painter.drawPath(path);
}

void InputField::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
    // Listeners such as the clear button depend on hover as well, so they are told here and in
    // leaveEvent.
    emit changed();
}

void InputField::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
    emit changed();
}

void InputField::mousePressEvent(QMouseEvent* event) {
    // Catches presses beside the text, including those on mouse-transparent children such as the
    // gaps, and gives the text the focus.
    if (!focusNode_->hasFocus() && focusNode_->canRequestFocus()) focusNode_->requestFocus();
    event->accept();
}

QList<QWidget*> InputField::defaultTrailingBuilder(InputField& field) {
    QPointer<InputField> target(&field);
    auto* clear = new InputFieldClearButton(16, [target] {
        if (!target) return;
        // No selection first, then the empty text (a controller with tokens replaces its own way).
        target->controller().setSelection(TextSelection{-1, -1});
        target->controller().setText(AttributedText());
    });
    auto update = [target, clear] {
        if (!target) return;
        // Shown only when there is something to clear and the field is focused or hovered; an
        // empty field does not show it.
        clear->setShown(!target->controller().text().isEmpty() && (target->hasFocus() || target->isHovered()));
    };
    // With the button as context object the connection ends when the button is deleted, so the
    // lambda's plain pointer to it is not used afterwards.
    QObject::connect(&field, &InputField::changed, clear, update);
    update();
    auto* gap = new QWidget;
    gap->setFixedWidth(10);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    return {clear, gap};
}

InputFieldClearButton::InputFieldClearButton(double iconSize, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent) {
    ZynButton::Props props;
    props.onPressed = std::move(onPressed);
    props.padding = QMarginsF();
    props.borderRadius = 999;
    props.animationScale = 0.95;
    props.style = ZynButtonStyle::withOverrides(
        PlainZynButtonStyle::make(ZynButtonVariant::text),
        {.foregroundOverride =
             [this](const InteractionState& s, QColor) {
                 // The colours are looked up when the style asks for them, so they follow the
                 // theme; the colour the base style passes in is ignored.
                 const auto c = QuillaneTheme::of(this).colorScheme();
                 return s.hovered || s.pressed ? c.textPrimary : c.textSecondary;
             },
         .backgroundOverride =
             [this](const InteractionState& s, QColor) {
                 return s.hovered || s.pressed ? QuillaneTheme::of(this).colorScheme().fill : QColor(Qt::transparent);
             }});
    auto* button = new ZynButton(std::move(props), this);
    button->setChild(new QuillaneIcon({QuillaneIcons::dismiss, iconSize}));
    button_ = button;
    auto* focus = new kit::FocusNode(button, QStringLiteral("InputFieldClearButton"));
    // Moving the focus by keyboard passes over the button.
    focus->setSkipTraversal(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    // The effect has to be installed before setShown, which writes the opacity into it.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    setShown(false);
}

void InputFieldClearButton::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Changes the opacity and not the visibility, so the button keeps its place in the row and the
    // text beside it does not shift when it appears.
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(shown ? 1 : 0);
}

}  // namespace zyn

#include "moc_input_field.cpp"
