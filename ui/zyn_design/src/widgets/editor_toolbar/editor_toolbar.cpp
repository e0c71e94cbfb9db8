/*
 * Shows a small toolbar that switches between formatting buttons and a URL field, and the URL
 * field itself, which switches between displaying a link and editing it. Both widgets keep a small
 * mode state and rebuild their whole content from it, so a handler changes the state first and
 * then calls build(). The field reports removing, applying, launching and copying through
 * callbacks, which the toolbar passes on to its owner. Removal and going back also change the
 * toolbar's own mode.
 */
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"

#include "kit/editor/view/attributed_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace zyn {

using kit::editor::AttributedText;
using kit::editor::TextFieldContext;
using kit::editor::TextSelection;
using Result = kit::editor::TextFieldKeyboardHandlerResult;

namespace {

// A 24 × 24 round icon button; selected: textPrimary on fill (fillStrong while hovered).
QWidget* toolbarButton(const QuillaneIconData& icon, std::function<void()> onPressed, bool isSelected,
                       const QString& name = {}) {
    ZynButton::Props props;
    props.onPressed = std::move(onPressed);
    props.padding = QMarginsF();
    props.borderRadius = 999;
    props.fixedSize = QSizeF(24, 24);
    props.minSize = QSizeF(0, 0);
    props.animationScale = 0.95;
    // Created first with the plain properties, because the style overrides below need a pointer to
    // the finished button. setProps() then hands over the same properties with the style added.
    auto* button = new ZynButton(props);
    // The overrides read the theme where the button stands.
    QPointer<ZynButton> self(button);
    props.style = ZynButtonStyle::withOverrides(
        IconZynButtonStyle::make(ZynButtonVariant::text),
        {.foregroundOverride =
             [isSelected, self](const InteractionState&, QColor own) {
                 // Looked up whenever the override runs, so a change of theme reaches the button.
                 // An unselected button keeps the colours of its own style.
                 return isSelected ? QuillaneTheme::of(self).colorScheme().textPrimary : own;
             },
         .backgroundOverride = [isSelected, self](const InteractionState& s, QColor own) {
             if (!isSelected) return own;
             const auto c = QuillaneTheme::of(self).colorScheme();
             return s.hovered ? c.fillStrong : c.fill;
         }});
    button->setProps(std::move(props));
    button->setChild(new QuillaneIcon({icon, 16.0}));
    button->setObjectName(name);
    return button;
}

// Text that launches the link when clicked.
class UrlText final : public QLabel {
public:
    UrlText(const QString& text, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(20);
        // Ignored makes the layout disregard the text's natural width, so a long address is cut
        // off instead of widening the row. The minimum of 20 keeps a piece of it visible.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

UrlField::UrlField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    // The state must exist before build() at the end, which chooses between display and editing by
    // it.
    state_ = UrlFieldState::fromParameters(props_.url, props_.isEditing);
    if (props_.variant == Variant::editorToolbar) setFixedWidth(286);
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
}

void UrlField::setProps(Props props) {
    props_ = std::move(props);
    // Derived afresh from the new parameters, so an edit in progress is given up and its typed
    // text is replaced on the rebuild.
    state_ = UrlFieldState::fromParameters(props_.url, props_.isEditing);
    build();
}

// In the toolbar the width equals the fixed 286 set in the constructor; elsewhere 320 is just a
// preference.
QSize UrlField::sizeHint() const { return QSize(props_.variant == Variant::editorToolbar ? 286 : 320, 32); }

void UrlField::confirm() {
    // The controller exists only while editing, so there is nothing to confirm in display mode.
    if (!controller_) return;
    const QString text = controller_->text().text();
    switch (urlConfirmAction(text)) {
        case UrlConfirm::remove:
            // The owner is told before the field changes its own state and rebuilds; applying
            // keeps the same order.
            if (props_.onRemoveUrl) props_.onRemoveUrl();
            state_.removed();
            build();
            break;
        case UrlConfirm::apply: {
            // Dereferenced without a check, which relies on urlConfirmAction() choosing apply only
            // for text that yields a URL.
            const QUrl url = *maybeAddMissingScheme(text);
            if (props_.onApplyUrl) props_.onApplyUrl(url);
            state_.applied(url);
            build();
            break;
        }
        case UrlConfirm::invalid: break;  // the field stays open
    }
}

void UrlField::build() {
    if (content_) {
        // A rebuild is often started by a button inside this content, so deletion waits for the
        // event loop. Hiding it at once keeps old and new content from showing together.
        content_->hide();
        content_->deleteLater();
    }
    const bool editor = props_.variant == Variant::editorToolbar;
    const QuillaneThemeData theme = QuillaneTheme::of(parentWidget() ? parentWidget() : this);
    const auto& c = theme.colorScheme();
    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(editor ? 4 : 0, editor ? 4 : 0, editor ? 4 : 0, editor ? 4 : 0);
    row->setSpacing(0);
    // A copy for the button handlers below, so they act on the URL that was displayed when they
    // were built.
    const QUrl url = state_.url;
    // The old listener refers to a clear button that is being discarded, so it is let go before
    // the controller is replaced.
    clearSubscription_ = {};
    if (!state_.isEditing) {
        // Leaving edit mode drops the controller, which also turns confirm() into a no-op.
        controller_.reset();
        if (editor) row->addSpacing(8);
        auto* text = new UrlText(url.toString(), [this, url] {
            if (props_.onLaunchUrl) props_.onLaunchUrl(url);
        });
        text->setFont((editor ? theme.textTheme().metadataSingle : theme.textTheme().textSingle).toFont());
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, c.textPrimary);
        text->setPalette(palette);
        row->addWidget(text, 1);
        row->addWidget(toolbarButton(QuillaneIcons::arrow_up_right, [this, url] {
            if (props_.onLaunchUrl) props_.onLaunchUrl(url);
        }, false));
        if (editor) {
            auto* divider = new QWidget;
            divider->setFixedSize(1, 32);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, c.fill);
            divider->setPalette(palette);
            row->addSpacing(6);
            row->addWidget(divider);
            row->addSpacing(6);
        }
        row->addWidget(toolbarButton(QuillaneIcons::copy, [this, url] {
            if (props_.onCopyUrl) props_.onCopyUrl(url);
        }, false));
        row->addSpacing(editor ? 4 : 0);
        row->addWidget(toolbarButton(QuillaneIcons::pencil, [this] {
            // Editing begins inside the same field: the state changes and the rebuild takes the
            // other branch.
            state_.edit();
            build();
        }, false, QStringLiteral("EditorToolbarUrlField.editUrlButtonKey")));
        if (!editor) row->addSpacing(2);
    } else {
        // Starts with the current URL and the caret behind its last character, so a 19 character
        // address puts it at 19 and an empty one at 0.
        controller_ = std::make_unique<kit::editor::AttributedTextEditingController>(
            AttributedText(url.toString()), TextSelection::collapsed(int(url.toString().size())));
        row->addWidget(toolbarButton(QuillaneIcons::chevron_left, [this] {
            if (props_.variant == Variant::editorToolbar) {
                if (props_.onBack) props_.onBack();
            } else if (!state_.backInActionBar()) {
                ActionBar::of(this).transformBack();
            } else {
                build();
            }
        }, false));
        const kit::TextStyle style = (editor ? theme.textTheme().metadataSingle : theme.textTheme().textSingle)
                                         .withColor(c.textPrimary);
        kit::editor::AttributedTextField::Props fp;
        fp.controller = controller_.get();
        fp.textStyle = style;
        fp.hintText = props_.urlPlaceholder;
        fp.hintStyle = style.withColor(c.textSecondary);
        fp.caretColor = c.textPrimary;
        fp.selectionColor = c.selection;
        fp.caretWidth = editor ? 1 : 1.5;
        fp.padding = QMarginsF(editor ? 4 : 12, 4, 4, 4);
        auto handlers = kit::editor::DefaultTextFieldKeyboardHandlers::defaults();
        // The input's done action (Enter on the desktop) confirms.
        handlers.insert(handlers.begin() + 2, [this](const QKeyEvent& e, TextFieldContext&) {
            if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return Result::notHandled;
            confirm();
            return Result::handled;
        });
        fp.keyboardHandlers = std::move(handlers);
        auto* field = new kit::editor::AttributedTextField(std::move(fp));
        field->setObjectName(QStringLiteral("EditorToolbarUrlField"));
        row->addWidget(field, 1);
        auto* clear = toolbarButton(QuillaneIcons::dismiss, [this] {
            controller_->setText(AttributedText());
            // Offset 0 is the one valid caret position in empty text, so the selection is reset
            // along with it.
            controller_->setSelection(TextSelection::collapsed(0));
        }, false, QStringLiteral("EditorToolbarUrlField.clearUrlButtonKey"));
        row->addSpacing(4);
        row->addWidget(clear);
        // The listener below reacts to later changes, so the starting state is set by hand. A
        // button hidden here stays hidden when the content is shown.
        clear->setVisible(!controller_->text().isEmpty());
        clearSubscription_ = controller_->addListener([this, clear] { clear->setVisible(!controller_->text().isEmpty()); });
        row->addSpacing(4);
        ZynButton::Props done;
        done.label = props_.doneLabel;
        done.onPressed = [this] { confirm(); };
        done.padding = QMarginsF(8, 4, 8, 4);
        done.borderRadius = 999;
        done.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), 24);
        done.minSize = QSizeF(0, 24);
        done.animationScale = 0.95;
        done.style = ZynButtonStyle::withOverrides(
            PlainZynButtonStyle::make(ZynButtonVariant::bright),
            {.textStyleOverride = [](const InteractionState&, kit::TextStyle s) {
                 auto m = QuillaneThemeData().textTheme().metadataSingle;
                 m.color = s.color;
                 return m;
             }});
        row->addWidget(new ZynButton(std::move(done)));
        // Repeats the focus request once the event loop runs, when the content has been laid out
        // and shown; the direct call below comes before that. With the field as context, the
        // request is dropped if the field is destroyed first.
        QMetaObject::invokeMethod(field, [field] { field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        field->setFocus(Qt::OtherFocusReason);
    }
    layout()->addWidget(content_);
    content_->show();
}

EditorToolbar::EditorToolbar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    // Initial mode from the owner's wish and whether there is a URL at all. Later updates go
    // through the existing mode state instead.
    modes_ = EditorToolbarModes::initial(props_.showUrlToolbar, props_.url.has_value());
    new QHBoxLayout(this);
    layout()->setContentsMargins(1, 1, 1, 1);
    QuillaneTheme::depend(this, [this] { update(); });
    build();
}

void EditorToolbar::setProps(Props props) {
    props_ = std::move(props);
    // Passes the owner's flag to the existing mode state rather than starting anew, and the
    // rebuild then follows the outcome.
    modes_.callerUpdate(props_.showUrlToolbar);
    build();
}

void EditorToolbar::showUrlDisplay(Props props) {
    props_ = std::move(props);
    // Replaces the mode state outright, whatever mode the user had reached, unlike setProps().
    modes_ = EditorToolbarModes{true, false};
    build();
}

// Null while the formatting buttons are shown, since the content is then a plain widget.
UrlField* EditorToolbar::urlField() const { return qobject_cast<UrlField*>(content_); }

QWidget* EditorToolbar::button(const QString& name) const { return content_ ? content_->findChild<QWidget*>(name) : nullptr; }

// Adds the 1 pixel margin on each side: a URL field of 286 × 32 makes a toolbar of 288 × 34.
QSize EditorToolbar::sizeHint() const { return content_ ? content_->sizeHint() + QSize(2, 2) : QSize(120, 34); }

void EditorToolbar::build() {
    if (content_) {
        // The back, link and similar handlers run from inside this content, so it is hidden now
        // and deleted once control is back in the event loop.
        content_->hide();
        content_->deleteLater();
    }
    if (modes_.urlModeShown(props_.isLinkEnabled)) {
        UrlField::Props p;
        p.variant = UrlField::Variant::editorToolbar;
        p.url = props_.url;
        p.isEditing = modes_.isEditingUrl;
        p.urlPlaceholder = props_.urlPlaceholder;
        p.doneLabel = props_.doneLabel;
        p.onBack = [this] {
            modes_.back(props_.forceUrlToolbar);
            build();
        };
        p.onRemoveUrl = [this] {
            if (props_.onRemoveUrl) props_.onRemoveUrl();
            modes_.urlRemoved();
            // This runs in the middle of the field's confirm(), which still has to update its own
            // state and rebuild. Queuing lets it finish before the toolbar replaces the field.
            QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
        };
        // Passed straight through, because applying a URL leaves the toolbar's mode alone; the
        // field returns to display by itself.
        p.onApplyUrl = props_.onApplyUrl;
        p.onLaunchUrl = props_.onLaunchUrl;
        p.onCopyUrl = props_.onCopyUrl;
        content_ = new UrlField(std::move(p), this);
    } else {
        content_ = new QWidget(this);
        auto* row = new QHBoxLayout(content_);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(4);
        // Stays empty when links are disabled, so the link button is still shown but gets no
        // action.
        std::function<void()> link;
        if (props_.isLinkEnabled)
            link = [this] {
                modes_.linkPressed(props_.isLinkEnabled);
                build();
            };
        row->addWidget(toolbarButton(QuillaneIcons::link, link, props_.isLinkActive, QStringLiteral("link")));
        const std::pair<const char*, const QuillaneIconData*> formats[] = {
            {"bold", &QuillaneIcons::text_bold}, {"italics", &QuillaneIcons::text_italic},
            {"strikethrough", &QuillaneIcons::text_strikethrough}};
        for (const auto& [id, icon] : formats) {
            const QString name = QString::fromLatin1(id);
            // The same name serves as the attribution reported to the owner, the key into the
            // active set and the object name that button() searches for.
            row->addWidget(toolbarButton(*icon, [this, name] {
                if (props_.onToggleAttribution) props_.onToggleAttribution(name);
            }, props_.activeAttributions.contains(name), name));
        }
    }
    layout()->addWidget(content_);
    content_->show();
    // The two modes differ in width, so the toolbar takes on its new size hint at once instead of
    // keeping the old mode's size.
    adjustSize();
    updateGeometry();
}

void EditorToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto c = QuillaneTheme::of(this).colorScheme();
    // Stays empty for an edge that is not one of the four corners, and then no corner is singled
    // out.
    std::optional<RectCornerType> corner;
    switch (props_.edge) {
        case EditorToolbarEdge::topLeft: corner = RectCornerType::topLeft; break;
        case EditorToolbarEdge::topRight: corner = RectCornerType::topRight; break;
        case EditorToolbarEdge::bottomLeft: corner = RectCornerType::bottomLeft; break;
        case EditorToolbarEdge::bottomRight: corner = RectCornerType::bottomRight; break;
    }
    const CornerRadii r = resolveBorderRadius(16.0, corner);
    // Half a pixel inwards, so the 1 pixel outline fills whole pixels and stays inside the widget:
    // at a width of 288 it runs along 0.5 and 287.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = cornerRadiiPath(box, r);
    painter.fillPath(path, c.backgroundSecondary);
    painter.strokePath(path, QPen(c.fillSubtle, 1));
}

}  // namespace zyn

#include "moc_editor_toolbar.cpp"
