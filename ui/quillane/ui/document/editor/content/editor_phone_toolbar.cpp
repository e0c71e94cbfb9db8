/*
 * Lays out a row of edit buttons that follows the composer's selection, each button wired to a
 * callback the owner supplies. The constructor and the selection listener both go through
 * rebuild(), which discards the row and makes it anew. buttons() and press() find the buttons by
 * label, and the layout decides which of them count as showing.
 */
#include "ui/quillane/ui/document/editor/content/editor_phone_toolbar.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_utils/host_platform.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillane {

EditorPhoneToolbar::EditorPhoneToolbar(std::shared_ptr<kit::editor::DocumentComposer> composer, Actions actions, QWidget* parent)
    : QWidget(parent), composer_(std::move(composer)), actions_(std::move(actions)), android_(zyn::hostPlatform().isAndroid) {
    setObjectName(android_ ? QStringLiteral("androidEditorToolbar") : QStringLiteral("iosEditorToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    if (composer_) selectionListening_ = composer_->addSelectionListener([this](const auto&) { rebuild(); });
    // Without a composer there is no listener, so this first row stays.
    rebuild();
}

EditorPhoneToolbar::~EditorPhoneToolbar() = default;

void EditorPhoneToolbar::rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // takeAt() hands over the item but not its widget, so each is freed separately. The widget
    // goes through deleteLater() because a button's own press can change the selection and lead
    // back here while that button is still running.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const auto& selection = composer_ ? composer_->selection() : std::nullopt;
    // No composer or no selection counts as over text; a caret does not, which on iOS leaves Paste
    // alone.
    const bool overText = !selection || !selection->isCollapsed();
    const AppLocalizations& t = AppLocalizations::current();
    const auto add = [&](const QString& text, std::function<void()> action, bool hides) {
        zyn::ZynButton::Props props;
        props.label = text;
        props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
        props.onPressed = [this, action = std::move(action), hides] {
            if (action) action();
            if (hides && actions_.hide) actions_.hide();
        };
        auto* button = new zyn::ZynButton(std::move(props), this);
        button->setObjectName(text);
        row->addWidget(button);
    };
    if (overText) {
        add(t.cut(), actions_.cut, true);
        add(t.copy(), actions_.copy, true);
    }
    add(t.paste(), actions_.paste, true);
    // The toolkit's own entry: the catalogue has no text for it.
    if (android_) add(QStringLiteral("Select all"), actions_.selectAll, false);
    adjustSize();
}

QStringList EditorPhoneToolbar::buttons() const {
    QStringList out;
    // Buttons awaiting deleteLater() are still children after a rebuild; their layout index of -1
    // keeps them out.
    for (const zyn::ZynButton* button : findChildren<zyn::ZynButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (layout()->indexOf(const_cast<zyn::ZynButton*>(button)) >= 0) out << button->props().label;
    return out;
}

bool EditorPhoneToolbar::press(const QString& text) {
    for (zyn::ZynButton* button : findChildren<zyn::ZynButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->props().label != text || layout()->indexOf(button) < 0) continue;
        // Copied first: the press may rebuild the row and free the button.
        const auto onPressed = button->props().onPressed;
        if (onPressed) onPressed();
        return true;
    }
    return false;
}

}  // namespace quillane

#include "moc_editor_phone_toolbar.cpp"
