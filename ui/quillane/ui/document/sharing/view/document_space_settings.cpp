/*
 * Shows which space a list belongs to and lets the user change it. The view model is the one
 * source of state: its notifications and theme changes both end in refresh, which compares a key
 * of what is shown and, if it differs, updates the button's title and the team switch. Clicks go
 * the other way, starting detached work on the view model, and the row follows when the model
 * notifies. The row listens from its constructor on, and its destructor removes the listener and
 * disposes the model.
 */
#include "ui/quillane/ui/document/sharing/view/document_space_settings.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/avatar/space_avatar.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillane {

namespace {

// A team whose name the model does not know gets the general team title. The label is part of
// refresh's key, so the button is updated once a notification finds the name there.
QString spaceLabel(const DocumentSpaceViewModel& model, const QString& spaceId) {
    const AppLocalizations& t = AppLocalizations::current();
    if (spaceId == DocumentSpaceViewModel::personalSpaceId) return t.personalSpace();
    return model.getTeamName(spaceId).value_or(t.teamSpace());
}

// What the space button shows: the space's avatar at 20, its name cut to the room there is, and
// the chevron; nothing while the list's space is unknown.
class SpaceTitle final : public QWidget {
public:
    explicit SpaceTitle(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("documentSpaceTitle"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(zyn::QuillaneTheme::of(this).textTheme().controlsSingle.toFont());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void showSpace(const DocumentSpaceViewModel& model) {
        // The avatar is made anew each time, as its space is given at construction. avatar_ also
        // tells the other methods whether there is a space: null means an empty size and nothing
        // painted.
        delete avatar_;
        avatar_ = nullptr;
        const auto& spaceId = model.spaceId();
        label_ = spaceId ? spaceLabel(model, *spaceId) : QString();
        setProperty("shownLabel", label_);
        // (The window's probe reads what a drawn label shows from "shownText".)
        setProperty("shownText", label_);
        if (spaceId) {
            const DocumentSpaceViewModel* m = &model;
            avatar_ = new SpaceAvatar(*spaceId, 20, [m](const QString& id) { return m->getTeamAvatarUrl(id); }, this);
            avatar_->setGeometry(0, (height() - 20) / 2, 20, 20);
            avatar_->show();
        }
        // The button gives its content no more than its minimum: the whole name, up to a width
        // that leaves the row room for the team switch.
        setMinimumSize(avatar_ ? QSize(std::min(sizeHint().width(), 260), 20) : QSize(0, 0));
        updateGeometry();
        update();
    }
    const QString& label() const { return label_; }
    QSize sizeHint() const override {
        if (!avatar_) return {0, 0};
        // Rounded up, with a pixel to spare: at exactly its advance the name would be elided.
        const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(label_))) + 1;
        // 20 for the avatar, 6 between, the text, 6 again and 16 for the chevron: a name 80 wide
        // is counted as 81 and gives 129. A name 250 wide gives 299, which showSpace cuts to a
        // minimum of 260.
        return {20 + 6 + text + 6 + 16, 20};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (avatar_) avatar_->move(0, (height() - 20) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        if (!avatar_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor text = zyn::QuillaneTheme::of(this).colorScheme().textPrimary;
        // The same 48 that sizeHint adds around the text is taken off here; at a width of 260 the
        // name gets 212 and is elided beyond that. The floor at 0 covers a title squeezed below
        // 48.
        const int textWidth = std::max(0, width() - (20 + 6 + 6 + 16));
        const QString shown = fontMetrics().elidedText(label_, Qt::ElideRight, textWidth);
        p.setPen(text);
        p.drawText(QRect(26, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        // Measured from the text as drawn, so the chevron follows a short or cut name instead of
        // standing at the right edge.
        const int chevronLeft = 26 + fontMetrics().horizontalAdvance(shown) + 6;
        zyn::paintQuillaneIcon(p, QRectF(chevronLeft, (height() - 16) / 2.0, 16, 16), {zyn::QuillaneIcons::chevron_down, 16, text},
                               zyn::iconDefaultsAt(this));
    }

private:
    QString label_;
    SpaceAvatar* avatar_ = nullptr;
};

// At 40 % and deaf to input while off.
void dimUnlessEnabled(QWidget* widget, bool enabled) {
    widget->setEnabled(enabled);
    if (enabled) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // An opacity effect already in place is left alone, so repeated refreshes while off do not
    // make new ones. The widget owns its effect, and setting null or another deletes it.
    if (!qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.4);
        widget->setGraphicsEffect(effect);
    }
}

}  // namespace

DocumentSpaceSettings::DocumentSpaceSettings(std::shared_ptr<DocumentSpaceViewModel> viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    setObjectName(QStringLiteral("documentSpaceSettings"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 16, 4);
    row->setSpacing(0);
    zyn::ZynButton::Props button;
    button.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    button.fixedSize = std::nullopt;
    button.minSize = QSizeF(0, 38);
    button.maxSize = QSizeF(10000, 38);
    button.onPressed = [this] { openSpacePopover(); };
    spaceButton_ = new zyn::ZynButton(std::move(button), this);
    spaceButton_->setObjectName(QStringLiteral("documentSpaceButton"));
    spaceButton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(spaceButton_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);

    // Both callbacks hold the row through a QPointer and do nothing once it is gone.
    const QPointer<DocumentSpaceSettings> self(this);
    listener_ = viewModel_->addListener([self] {
        if (self) self->refresh();
    });
    zyn::QuillaneTheme::depend(this, [self] {
        if (!self) return;
        // The colours are not in the key, so it is emptied to get past refresh's early return.
        self->shownKey_.clear();
        self->refresh();
    });
    refresh();
}

DocumentSpaceSettings::~DocumentSpaceSettings() {
    *alive_ = false;
    // A model that was disposed elsewhere is not touched again. Otherwise the listener goes first,
    // so that disposing cannot call back into a row being destroyed.
    if (!viewModel_->isDisposed()) {
        viewModel_->removeListener(listener_);
        viewModel_->dispose();
    }
}

void DocumentSpaceSettings::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary);
}

void DocumentSpaceSettings::refresh() {
    const DocumentSpaceViewModel& m = *viewModel_;
    const auto& spaceId = m.spaceId();
    // What the row shows; the same key builds nothing again.
    QString key = spaceId.value_or(QStringLiteral("-"));
    // Example: team t1 named Design, with no avatar address, shared with its team and changeable,
    // gives "t1|Design||on|enabled". A list no team owns has neither on nor off, so a change of
    // ownership also changes the key.
    if (spaceId) key += u'|' + spaceLabel(m, *spaceId) + u'|' + m.getTeamAvatarUrl(*spaceId).value_or(QString());
    key += m.ownedByATeam() ? (m.documentSharedWithOwnerTeam() ? QStringLiteral("|on") : QStringLiteral("|off")) : QString();
    key += m.enabled() ? QStringLiteral("|enabled") : QString();
    if (key == shownKey_) return;
    shownKey_ = key;

    if (spaceButton_) {
        auto* title = spaceButton_->findChild<SpaceTitle*>();
        if (!title) {
            title = new SpaceTitle;
            spaceButton_->setChild(title);
        }
        title->showSpace(m);
        // The button takes the title's new width.
        spaceButton_->setChild(spaceButton_->takeChild());
    }
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (m.ownedByATeam()) {
        // The switch's row exists just while a team owns the list. It is built on the first such
        // refresh and deleted on the first without, and the QPointers toggleRow_ and toggle_ then
        // turn null by themselves, which is what teamToggle reports.
        if (!toggleRow_) {
            toggleRow_ = new QWidget(this);
            toggleRow_->setObjectName(QStringLiteral("documentSpaceShareWithTeam"));
            auto* line = new QHBoxLayout(toggleRow_);
            line->setContentsMargins(6, 0, 0, 0);
            line->setSpacing(6);
            const auto theme = zyn::QuillaneTheme::of(this);
            line->addWidget(styledLabel(AppLocalizations::current().documentSpaceSettingsShareWithTeam(), theme.textTheme().controlsSingle,
                                        theme.colorScheme().textPrimary, toggleRow_));
            toggle_ = new zyn::ZynToggleButton({}, toggleRow_);
            toggle_->setObjectName(QStringLiteral("documentSpaceShareWithTeamToggle"));
            line->addWidget(toggle_);
            row->addWidget(toggleRow_, 0, Qt::AlignRight | Qt::AlignVCenter);
            toggleRow_->show();
        }
        // The weak pointer expires when the row's members are destroyed, so a late toggle stops
        // before it reads viewModel_.
        const std::weak_ptr<bool> alive = alive_;
        zyn::ZynToggleButton::Props toggle;
        toggle.isOn = m.documentSharedWithOwnerTeam();
        toggle.onToggle = [this, alive] {
            if (alive.expired() || viewModel_->isDisposed()) return;
            // The state is read at the click, not captured, so the direction fits what the model
            // says at that moment.
            if (viewModel_->documentSharedWithOwnerTeam()) kit::startDetached(viewModel_->unshareDocumentWithOwnerTeam());
            else kit::startDetached(viewModel_->shareDocumentWithOwnerTeam());
        };
        toggle_->setProps(std::move(toggle));
    } else if (toggleRow_) {
        delete toggleRow_.data();
    }
    dimUnlessEnabled(this, m.enabled());
    updateGeometry();
    // The popover around the row has a geometry of its own and must hear that the row's size may
    // have changed.
    if (auto* panel = zyn::popoverPanelOf(this)) panel->updateGeometry();
}

QWidget* DocumentSpaceSettings::makeSpacePopover() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto theme = zyn::QuillaneTheme::of(this);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("documentSpacePopover"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 8, 0, 4);
    auto* title = styledLabel(t.documentSpacePopoverTitle(), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, holder);
    title->setContentsMargins(14, 0, 14, 4);
    column->addWidget(title);
    const DocumentSpaceViewModel& m = *viewModel_;
    zyn::SelectionPopoverConfig config;
    config.showSearchField = false;
    config.selectionType = zyn::PopoverSelectionType::none;
    QStringList ids{DocumentSpaceViewModel::personalSpaceId};
    ids += m.getSelectableTeamIds();
    for (const QString& id : ids) {
        zyn::PopoverItemValue item;
        item.id = id;
        item.title = id == DocumentSpaceViewModel::personalSpaceId ? t.personalSpace() : m.getTeamName(id).value_or(QString());
        // spaceId is optional: while it is unknown no item equals it and none is marked.
        item.isSelected = m.spaceId() == id;
        config.items.push_back(item);
    }
    config.leadingViewSize = 16;
    // The popover's callbacks hold the model weakly, so an open panel does not keep it alive; once
    // it is gone the avatars get no address and a choice just closes the panel.
    const std::weak_ptr<DocumentSpaceViewModel> model = viewModel_;
    config.leadingViewBuilder = [model](const QString& id, QWidget* parent) -> QWidget* {
        return new SpaceAvatar(id, 16, [model](const QString& teamId) -> std::optional<QString> {
            const auto m = model.lock();
            return m ? m->getTeamAvatarUrl(teamId) : std::nullopt;
        }, parent);
    };
    const QPointer<QWidget> panel(holder);
    config.onSelect = [model, panel](const QString& id) {
        if (auto m = model.lock(); m && !m->isDisposed()) kit::startDetached(m->selectSpace(id));
        if (panel) zyn::closePopover(panel);
    };
    column->addWidget(new zyn::SelectionPopover(std::move(config), holder));
    return holder;
}

void DocumentSpaceSettings::openSpacePopover() {
    if (!spaceButton_ || !viewModel_->enabled()) return;
    zyn::PopoverOptions options;
    options.width = popoverWidth;
    const QPointer<DocumentSpaceSettings> self(this);
    // The builder has to return a widget even if the row is gone by the time it runs, hence the
    // empty one.
    options.builder = [self]() -> QWidget* { return self ? self->makeSpacePopover() : new QWidget; };
    kit::startDetached(zyn::openPopoverAny(spaceButton_, std::move(options)));
}

}  // namespace quillane

#include "moc_document_space_settings.cpp"
