/*
 * Shows the team's name either as a heading with a pencil button or as a one-line text field.
 * rebuild() deletes the current body and makes the one props_.isEditing asks for; it runs at
 * construction, on a theme change and when setEditing() switches the mode. Typed text goes to the
 * model through changeName(), and the model's changes come back through refresh(). The pencil,
 * Enter, Escape and presses outside merely call the owner's callbacks, so the mode changes when
 * the owner calls setEditing().
 */
#include "ui/quillane/ui/teams/team_name_field.h"

#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {
namespace {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandler;
using kit::editor::TextFieldKeyboardHandlerResult;
namespace Handlers = kit::editor::DefaultTextFieldKeyboardHandlers;

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TeamNameField::TeamNameField(std::shared_ptr<TeamViewModel> viewModel, Props props, QWidget* parent)
    : QWidget(parent), model_(std::move(viewModel)), props_(std::move(props)),
      pencilOpacity_(this, kFadeMs, kit::Curve::cubic(0.25, 0.1, 0.25, 1.0), [this] {
          // The fade can run while the field is being edited, when there is no pencil.
          if (pencil_) kit::setFadeOpacity(pencil_, pencilOpacity_.value());
      }) {
    setObjectName(QStringLiteral("teamNameField"));
    pencilOpacity_.jumpTo(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    std::weak_ptr<bool> alive = alive_;
    listener_ = model_->addListener([this, alive] {
        if (!alive.expired()) refresh();
    });
    zyn::QuillaneTheme::depend(this, [this, alive] {
        if (!alive.expired()) rebuild();
    });
    // Needs the column layout made above, to which it adds the body.
    rebuild();
}

kit::editor::AttributedTextField* TeamNameField::field() const { return field_; }

TeamNameField::~TeamNameField() {
    *alive_ = false;
    // The order matters: the text field holds a bare pointer to controller_, a member that is
    // destroyed before QWidget would delete its children. Deleting the body here makes the field
    // go first.
    typing_.cancel();
    delete body_.data();
    if (!model_->isDisposed()) model_->removeListener(listener_);
}

// Reads what is on screen rather than the model, so the two can differ while an edit or an update
// is under way. Empty when neither body exists.
QString TeamNameField::shownText() const {
    if (controller_) return controller_->text().text();
    if (auto* label = qobject_cast<QLabel*>(label_.data())) return label->text();
    return QString();
}

void TeamNameField::setEditing(bool editing) {
    // Setting the mode it already has must not rebuild, as that would replace the field and lose
    // the caret position.
    if (props_.isEditing == editing) return;
    props_.isEditing = editing;
    rebuild();
}

bool TeamNameField::event(QEvent* event) {
    // The pencil shows while the pointer is over the name.
    if (event->type() == QEvent::Enter) pencilOpacity_.setTarget(1.0);
    else if (event->type() == QEvent::Leave) pencilOpacity_.setTarget(0.0);
    // The base class still handles the event; the fade is merely started on the side.
    return QWidget::event(event);
}

void TeamNameField::rebuild() {
    // Listener first, then the widgets, then the controller they point to. Resetting the
    // controller earlier would leave the old field with a dangling pointer.
    typing_.cancel();
    delete body_.data();
    field_ = nullptr;
    pencil_ = nullptr;
    label_ = nullptr;
    controller_.reset();
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    kit::TextStyle heading = theme.textTheme().h1;
    // The label's palette below dereferences this colour, so it has to have a value.
    if (!heading.color) heading.color = colours.textPrimary;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    std::weak_ptr<bool> alive = alive_;
    if (!props_.isEditing) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* label = new QLabel(model_->name(), body_);
        label->setObjectName(QStringLiteral("teamNameText"));
        label->setFont(heading.toFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *heading.color);
        label->setPalette(palette);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(0);
        // With the width ignored and no minimum, a long name can't widen the row or push the
        // pencil out; the label takes the space that is left.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label_ = label;
        row->addWidget(label, 1);
        zyn::ZynButton::Props pencil;
        pencil.icon = zyn::QuillaneIcons::pencil;
        pencil.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
        pencil.fixedSize = QSizeF(kPencilSize, kPencilSize);
        pencil.padding = QMarginsF();
        pencil.onPressed = [this, alive] {
            if (!alive.expired() && props_.onEditingChanged) props_.onEditingChanged(true);
        };
        auto* button = new zyn::ZynButton(std::move(pencil), body_);
        button->setObjectName(QStringLiteral("teamNamePencil"));
        // 8 lower than the name's top.
        auto* holder = new QWidget(body_);
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 8, 0, 0);
        holderColumn->addWidget(button);
        holderColumn->addStretch(1);
        row->addWidget(holder, 0);
        pencil_ = button;
        // A new button starts at the current fade value, so a rebuild under the pointer doesn't
        // hide the pencil.
        kit::setFadeOpacity(button, pencilOpacity_.value());
        // Qt doesn't show a child added to an already visible parent by itself.
        body_->show();
        // controller_ and field_ stay null in this mode, which is how shownText() and refresh()
        // tell the modes apart.
        return;
    }
    auto* row = new QVBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    controller_ = std::make_unique<kit::editor::AttributedTextEditingController>();
    controller_->setText(kit::editor::AttributedText(model_->name()));
    // The caret starts behind the last character: for "Design" at offset 6. Text and caret are set
    // before the typing listener is attached, so the first fill isn't reported to the model as
    // typing.
    controller_->setSelection(kit::editor::TextSelection::collapsed(model_->name().size()));
    kit::editor::AttributedTextField::Props field;
    field.controller = controller_.get();
    field.textStyle = heading;
    field.hintText = AppLocalizations::current().teamCreateTitleHint();
    field.hintStyle = heading.withColor(colours.textSecondary);
    field.caretColor = colours.textPrimary;
    field.selectionColor = colours.selection;
    field.caretWidth = 2;
    field.maxLines = 1;
    field.tapRegionGroupId = zyn::QuillaneTextFieldTapRegion::groupId();
    // Composing Enter and Escape go to the input method; then Enter submits and Escape stops
    // editing; then the clipboard and the editing keys.
    std::vector<TextFieldKeyboardHandler> handlers{Handlers::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
                                                   Handlers::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing};
    handlers.push_back([this, alive](const QKeyEvent& event, TextFieldContext&) {
        if (!isEnter(event.key()) || alive.expired()) return TextFieldKeyboardHandlerResult::notHandled;
        submit();
        return TextFieldKeyboardHandlerResult::handled;
    });
    handlers.push_back([this, alive](const QKeyEvent& event, TextFieldContext&) {
        if (event.key() != Qt::Key_Escape || alive.expired()) return TextFieldKeyboardHandlerResult::notHandled;
        stopEditing();
        return TextFieldKeyboardHandlerResult::handled;
    });
    for (auto& h : Handlers::clipboardHandlers()) handlers.push_back(std::move(h));
    for (auto& h : Handlers::editingHandlers()) handlers.push_back(std::move(h));
    field.keyboardHandlers = std::move(handlers);
    // Input methods can ask for an action without a key event; whichever action it is, it submits.
    field.onPerformAction = [this, alive](kit::editor::TextInputAction) {
        if (!alive.expired()) submit();
    };
    field_ = new kit::editor::AttributedTextField(std::move(field), body_);
    field_->setObjectName(QStringLiteral("teamNameInput"));
    row->addWidget(field_);
    blockNewTaskShortcut(field_);
    // A press outside: an empty field stops editing, any other submits.
    zyn::QuillaneTextFieldTapRegion::wrap(field_, [this, alive](const kit::PointerEvent&) {
        if (alive.expired() || !props_.isEditing || !controller_) return;
        // After the press has reached what it pressed.
        QTimer::singleShot(0, this, [this, alive] {
            // Tested again because the press itself may have ended the editing in the meantime.
            // The timer has `this` as its context, so it doesn't fire once the widget is
            // destroyed.
            if (alive.expired() || !props_.isEditing || !controller_) return;
            // Trimming is for this test alone: three spaces stop editing, while " Ops " submits.
            if (controller_->text().text().trimmed().isEmpty()) stopEditing();
            else submit();
        });
    });
    typing_ = controller_->addListener([this, alive] {
        // setting_ is true while refresh() writes the model's name into the field; without the
        // test that name would go straight back to the model as a change.
        if (alive.expired() || setting_ || !controller_) return;
        model_->changeName(controller_->text().text());
    });
    body_->show();
    QPointer<kit::editor::AttributedTextField> focused = field_;
    // Focus is given from the event loop, after the current event. The QPointer turns null if
    // another rebuild has deleted this field by then.
    QTimer::singleShot(0, this, [focused] {
        if (focused) focused->setFocus(Qt::OtherFocusReason);
    });
}

void TeamNameField::refresh() {
    if (model_->isDisposed()) return;
    if (auto* label = qobject_cast<QLabel*>(label_.data())) {
        // Setting the text only when it differs leaves a mouse selection in the label alone on
        // unrelated model changes.
        if (label->text() != model_->name()) label->setText(model_->name());
        return;
    }
    // A name from elsewhere replaces the text only while the field does not have the keyboard.
    if (!controller_ || !field_ || field_->hasFocus() || controller_->text().text() == model_->name()) return;
    // Raised just around setText(), so the typing listener ignores this one change.
    setting_ = true;
    controller_->setText(kit::editor::AttributedText(model_->name()));
    setting_ = false;
}

void TeamNameField::submit() {
    // Neither saves nor leaves the editing mode itself; both are up to the owner.
    if (props_.onSubmit) props_.onSubmit();
}

void TeamNameField::stopEditing() {
    // props_.isEditing stays true until the owner answers with setEditing(false).
    if (props_.onEditingChanged) props_.onEditingChanged(false);
}

}  // namespace quillane
