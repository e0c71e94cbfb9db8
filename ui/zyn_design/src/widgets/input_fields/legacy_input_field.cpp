/*
 * Keeps a QLineEdit and a caller-owned PlainTextEditingController in step, and builds a search box
 * on top of that pair. An edit goes from the line edit into the controller, which notifies its
 * listeners; a change made on the controller comes back through pullFromController. The syncing_
 * flag is shared by both directions and stops one from setting off the other. SearchInputField
 * listens to the same controller to show or hide its clear button and to report the text. When the
 * controller is swapped, the inner field attaches first and the search box after it.
 */
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zyn {

// Positions count UTF-16 units, as QString does: setting "abc" puts base and extent at 3.
// Listeners are told even when the text is the same as before.
void PlainTextEditingController::setText(const QString& text) {
    text_ = text;
    base_ = extent_ = int(text.size());
    listeners_.notify();
}

void PlainTextEditingController::setSelection(int base, int extent) {
    base_ = base;
    extent_ = extent;
    listeners_.notify();
}

// Listeners run once, after all three members are set, so they don't see the new text paired with
// the old selection.
void PlainTextEditingController::setValue(const QString& text, int base, int extent) {
    text_ = text;
    base_ = base;
    extent_ = extent;
    listeners_.notify();
}

void PlainTextEditingController::clear() {
    text_.clear();
    base_ = extent_ = 0;
    listeners_.notify();
}

LegacyInputField::LegacyInputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(0);
    auto* icon = new QuillaneIcon({props_.icon.value_or(QuillaneIcons::search), 16.0});
    icon->setObjectName(QStringLiteral("legacyInputFieldIcon"));
    row->addWidget(icon);
    row->addSpacing(6);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(edit_, 1);
    row->addSpacing(4);
    if (props_.trailing) {
        trailing_ = props_.trailing;
        row->addWidget(trailing_);
    }
    focusNode_ = new kit::FocusNode(edit_, QStringLiteral("LegacyInputField"));
    // The icon colour and the pill fill both depend on focus, so restyle runs before the signal
    // and outside listeners find the new look in place.
    connect(focusNode_, &kit::FocusNode::focusChanged, this, [this](bool has) {
        restyle();
        emit focusChanged(has);
    });
    // The field's edits go to the controller in use.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The flag is up while the controller notifies, so this field's own listener returns at
        // once and leaves the cursor alone in the middle of typing. Other listeners of the
        // controller still run.
        if (syncing_ || !props_.controller) return;
        syncing_ = true;
        props_.controller->setValue(text, edit_->cursorPosition(), edit_->cursorPosition());
        syncing_ = false;
    });
    connect(edit_, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        if (syncing_ || !props_.controller) return;
        syncing_ = true;
        const int start = edit_->hasSelectedText() ? edit_->selectionStart() : now;
        props_.controller->setSelection(start == now ? now : start, now);
        syncing_ = false;
    });
    QuillaneTheme::depend(this, [this] { restyle(); });
    attach();
    restyle();
    // Focus is asked for after a frame, when the field has had a chance to be shown. The QPointer
    // covers a field deleted before then, and scheduleFrame makes sure a frame comes even if
    // nothing else needs one. A field still hidden at that point does not take focus here.
    if (props_.autofocus) {
        QPointer<LegacyInputField> self(this);
        auto& scheduler = kit::WindowContext::of(this).scheduler();
        scheduler.addPostFrameCallback([self] {
            if (self && self->isVisible()) self->focusNode_->requestFocus();
        });
        scheduler.scheduleFrame();
    }
}

LegacyInputField::~LegacyInputField() {
    // The line edit gives up focus (and may report its cursor) while Qt deletes it, after this
    // field's own parts are gone: none of that may reach the field any more.
    disconnect(focusNode_, nullptr, this, nullptr);
    disconnect(edit_, nullptr, this, nullptr);
}

void LegacyInputField::setProps(Props props) {
    // Compared before props_ is overwritten, since afterwards the old controller is no longer
    // known.
    const bool newController = props.controller != props_.controller;
    QWidget* trailing = props.trailing;
    props_ = std::move(props);
    // A null trailing in the new props means "keep the present one", which
    // SearchInputField::setProps relies on for its clear button. A different widget replaces the
    // old one, which is deleted later through the event loop.
    props_.trailing = trailing_;
    if (trailing && trailing != trailing_) {
        if (trailing_) trailing_->deleteLater();
        trailing_ = trailing;
        static_cast<QHBoxLayout*>(layout())->addWidget(trailing_);
    }
    if (newController) attach();
    restyle();
}

void LegacyInputField::attach() {
    // Dropped before the null check, so a field left without a controller stops following the
    // former one. It keeps the text it last showed.
    subscription_ = {};
    if (!props_.controller) return;
    subscription_ = props_.controller->addListener([this] { pullFromController(); });
    pullFromController();
}

void LegacyInputField::pullFromController() {
    if (syncing_) return;
    // setText and the cursor calls below make the line edit emit cursorPositionChanged. Without
    // the flag those halfway positions would be written back over the controller's selection.
    syncing_ = true;
    const auto* c = props_.controller;
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so it is skipped
    // when just the selection changed.
    if (edit_->text() != c->text()) edit_->setText(c->text());
    // The length carries the direction: base 2 and extent 5 give length 3 with the cursor at 5,
    // while base 5 and extent 2 give -3 with the cursor at 2.
    if (c->selectionBase() == c->selectionExtent())
        edit_->setCursorPosition(c->selectionExtent());
    else
        edit_->setSelection(c->selectionBase(), c->selectionExtent() - c->selectionBase());
    syncing_ = false;
}

// Runs at construction and on new props, theme changes and focus changes. It needs edit_ and
// focusNode_, so the constructor calls it after both exist.
void LegacyInputField::restyle() {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    edit_->setFont(theme.textTheme().controlsSingle.toFont());
    edit_->setPlaceholderText(props_.hintText);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(QPalette::PlaceholderText, c.textSecondary);
    // The line edit has to stay see-through, here and in the style sheet, because the pill is
    // painted by the parent underneath it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, c.selection);
    palette.setColor(QPalette::HighlightedText, c.textPrimary);
    edit_->setPalette(palette);
    edit_->setAutoFillBackground(false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    if (auto* icon = findChild<QuillaneIcon*>(QStringLiteral("legacyInputFieldIcon"))) {
        auto p = icon->props();
        p.color = focusNode_->hasFocus() ? c.textPrimary : c.textSecondary;
        icon->setProps(p);
    }
    update();
}

QColor LegacyInputField::shownBackground() const {
    if (!props_.hasBackground) return Qt::transparent;
    const auto c = QuillaneTheme::of(this).colorScheme();
    return focusNode_->hasFocus() ? c.fill : c.fillSubtle;
}

void LegacyInputField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shownBackground());
    // Half the height makes the ends full semicircles: a field 40 high gets a radius of 20.
    const double r = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), r, r);
}

// Presses on the icon or the gaps arrive here, as the line edit handles its own. They focus the
// field, and accepting them keeps them from travelling on to the parent.
void LegacyInputField::mousePressEvent(QMouseEvent* event) {
    if (!focusNode_->hasFocus() && focusNode_->canRequestFocus()) focusNode_->requestFocus();
    event->accept();
}

SearchInputField::SearchInputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZynButton::Props clear;
    clear.fixedSize = QSizeF(24, 24);
    clear.hitTargetPadding = QMarginsF(8, 0, 8, 0);
    clear.padding = QMarginsF();
    clear.style = PlainZynButtonStyle::make(ZynButtonVariant::text);
    // The controller is looked up at press time, so the button clears the one in use after a swap.
    // Clearing notifies the listeners, which empties the line edit and hides this button.
    clear.onPressed = [this] {
        if (props_.controller) props_.controller->clear();
    };
    auto* button = new ZynButton(std::move(clear));
    button->setChild(new QuillaneIcon({QuillaneIcons::dismiss, 16.0}));
    clear_ = button;
    // The values are positional and follow the member order of LegacyInputField::Props; true is
    // autofocus. The button must exist by now, as the field takes it over as its trailing widget.
    field_ = new LegacyInputField({props_.controller, true, props_.hintText, QuillaneIcons::search, clear_,
                                   props_.hasBackground},
                                  this);
    column->addWidget(field_);
    if (props_.showDivider) column->addWidget(new PopoverDivider({0, 0, 0, 0}, this));
    listen();
}

void SearchInputField::setProps(Props props) {
    const bool newController = props.controller != props_.controller;
    props_ = std::move(props);
    // The null trailing leaves the clear button where it is.
    field_->setProps({props_.controller, true, props_.hintText, QuillaneIcons::search, nullptr, props_.hasBackground});
    if (newController) listen();
}

void SearchInputField::listen() {
    // The controller in use now: after a swap the field reports from the one it shows.
    subscription_ = {};
    if (!props_.controller) return;
    // Selection moves notify too, so onChanged can receive the same text several times in a row.
    // The callback is read from props_ on each call, so a new one takes effect without subscribing
    // again.
    subscription_ = props_.controller->addListener([this] {
        refresh();
        if (props_.onChanged) props_.onChanged(props_.controller->text());
    });
    // Sets the button for the text already there, without calling onChanged.
    refresh();
}

void SearchInputField::refresh() {
    const bool hasText = props_.controller && !props_.controller->text().isEmpty();
    // Without text an empty box of no size stands in the button's place.
    clear_->setVisible(hasText);
}

}  // namespace zyn

#include "moc_legacy_input_field.cpp"
