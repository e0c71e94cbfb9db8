/*
 * Builds one clickable row per team and routes both ways of picking, a click and Enter, to the
 * same callback. The rows keep the order of the owners in the props, so a row's index is also the
 * index of its team. Arrows and Enter are handled in one place, whether the key reaches the
 * popover itself or a row, where an event filter catches it first. The keyboard focus is the only
 * record of the current row; no separate index is kept.
 */
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"

#include "ui/quillane/design_system/components/avatar/space_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {
namespace {

// A 32-pixel line of secondary text, 12 in: the header and the footer.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(32);
    label->setContentsMargins(12, 0, 12, 0);
    // Built before it stands in its window: the colours follow the theme it is shown under.
    auto apply = [label] {
        const auto theme = zyn::QuillaneTheme::of(label);
        label->setFont(theme.textTheme().controlsSingle.toFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
        label->setPalette(palette);
    };
    apply();
    zyn::QuillaneTheme::depend(label, apply);
    return label;
}

}  // namespace

SelectDocumentOwnerPopover::SelectDocumentOwnerPopover(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("selectDocumentOwnerPopover"));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption(t.selectDocumentOwnerPopoverHeader(), this));
    // Reads props_ and not props, which was moved from in the initialiser list.
    for (const auto& team : props_.owners) {
        zyn::PopoverTile::Props tile;
        tile.title = team.name;
        // The callback and the id are copied into the tap handler, so that it refers neither to
        // the loop variable nor to the popover.
        auto select = props_.onOwnerSelected;
        const QString id = team.id;
        tile.onTap = [select, id] {
            if (select) select(id);
        };
        auto* row = new zyn::PopoverTile(std::move(tile), this);
        row->setObjectName(QStringLiteral("selectDocumentOwnerRow:") + team.id);
        row->installEventFilter(this);
        // The team's avatar in the row's leading square (16, circular; the group icon without one).
        const std::optional<QString> url = team.avatarImageUrl;
        auto* avatar = new SpaceAvatar(team.id, 16, [url](const QString&) { return url; }, row);
        // Clicks on the avatar go to the row beneath it, so this part of the row picks the team
        // too.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setGeometry(12, 8, 16, 16);
        column->addWidget(row);
        rows_.push_back(row);
    }
    // The count comes from the caller and is not derived from the rows; at zero neither the
    // divider nor the footer is built.
    if (props_.hiddenSpacesCount > 0) {
        column->addWidget(new zyn::PopoverDivider(zyn::PopoverDividerProps{}, this));
        auto* footer = caption(t.selectDocumentOwnerPopoverFooter(props_.hiddenSpacesCount), this);
        footer->setObjectName(QStringLiteral("selectDocumentOwnerFooter"));
        column->addWidget(footer);
    }
}

void SelectDocumentOwnerPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The popover itself takes the focus: no team is picked before one is moved to.
    setFocus(Qt::PopupFocusReason);
}

// Compares the application's focus widget with the rows; -1 means that the focus is on the popover
// itself or elsewhere.
int SelectDocumentOwnerPopover::focusedRow() const {
    QWidget* focused = QApplication::focusWidget();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == focused) return int(i);
    return -1;
}

// Returns true when the key is used up, which includes arrows without any rows and Enter without a
// focused row. False leaves the key to the usual handling.
bool SelectDocumentOwnerPopover::handleKey(QKeyEvent* event) {
    const int current = focusedRow();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // Must come before the clamp below, whose upper bound would be -1 here, under its lower
        // bound of 0.
        if (rows_.empty()) return true;
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // From the popover itself Down enters at the first row and Up at the last. With three
        // rows, Down on row 2 gives 3, which is clamped back to 2: the ends do not wrap around.
        int next = current < 0 ? (step > 0 ? 0 : int(rows_.size()) - 1) : current + step;
        next = std::clamp(next, 0, int(rows_.size()) - 1);
        rows_[std::size_t(next)]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0 && props_.onOwnerSelected) props_.onOwnerSelected(props_.owners[std::size_t(current)].id);
        return true;
    default: return false;
    }
}

void SelectDocumentOwnerPopover::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) event->accept();
    else QWidget::keyPressEvent(event);
}

// A key that handleKey() uses stops here and does not reach the row; other keys, such as Tab, go
// on to it.
bool SelectDocumentOwnerPopover::eventFilter(QObject* watched, QEvent* event) {
    // The rows bind no keys of their own: the popover moves between them and picks one.
    if (event->type() == QEvent::KeyPress && std::find(rows_.begin(), rows_.end(), watched) != rows_.end())
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillane
