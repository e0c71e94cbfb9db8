/*
 * Builds the panel for sharing a list and keeps it in step with its view model. Typing goes to the
 * model's search, and refresh, run after each notification, picks one of three bodies and rebuilds
 * it when its key changes. A list with a parent has its field, space row, body and link setting
 * switched off and points to the parent instead. Row actions reach the model through weak
 * pointers, and navigation goes through close, which shuts the panel before it pushes a route.
 */
#include "ui/quillane/ui/document/sharing/view/share_document_popover.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"
#include "ui/quillane/ui/common/search/view/search_views.h"
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"
#include "ui/quillane/ui/document/sharing/view/document_space_settings.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace quillane {

namespace {

// A plain enum because the kind is kept and compared as an int. rebuildBody picks the results or
// the invitation text while a term is typed, and the subscribers otherwise.
enum BodyKind { subscribersBody, inviteBody, resultsBody };

// Drawn at 40 % and deaf to the pointer and the keyboard while off (a sublist's access follows its
// parent's).
void setShownEnabled(QWidget* widget, bool enabled) {
    if (!widget) return;
    widget->setEnabled(enabled);
    // refresh calls this on every notification, so an opacity effect from an earlier call is found
    // and reused instead of replaced.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (enabled) {
        // Setting null deletes the effect, which the widget owns; an effect of another kind is
        // left in place.
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(0.4);
}

// A text control of a collaborator's row ("Remove", "Leave", "Pending"): hover fill, click cursor.
class RowTextButton final : public QWidget {
public:
    RowTextButton(QString text, QColor colour, std::function<void(RowTextButton&)> onPressed, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), colour_(std::move(colour)), onPressed_(std::move(onPressed)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(zyn::QuillaneTheme::of(this).textTheme().controlsSingle.toFont());
    }
    void setOnPressed(std::function<void(RowTextButton&)> onPressed) { onPressed_ = std::move(onPressed); }
    // Three states: no value draws no chevron, false one pointing down, true one pointing up.
    // Turning it between up and down keeps the width; adding or removing it does not, hence
    // updateGeometry.
    void setChevron(std::optional<bool> up) {
        chevron_ = up;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const int chevron = chevron_ ? 4 + 16 : 0;
        // For a text 40 wide: without a chevron 40 + 12 = 52, six on each side; with one 40 + 16 +
        // 20 = 76, that is 10 before the text, 4 and 16 for the chevron, and 6 after.
        return {fontMetrics().horizontalAdvance(text_) + (chevron_ ? 10 + 6 : 12) + chevron, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto colours = zyn::QuillaneTheme::of(this).colorScheme();
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours.fillSubtle);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        p.setPen(colour_);
        const int left = chevron_ ? 10 : 6;
        const QRect textRect(left, 0, fontMetrics().horizontalAdvance(text_), height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text_);
        if (chevron_) {
            zyn::paintQuillaneIcon(p, QRectF(textRect.right() + 4, (height() - 16) / 2.0, 16, 16),
                                   {*chevron_ ? zyn::QuillaneIcons::chevron_up : zyn::QuillaneIcons::chevron_down, 16, colour_},
                                   zyn::iconDefaultsAt(this));
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acting on a release within the bounds lets the user cancel a press by dragging off the
        // control.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onPressed_) onPressed_(*this);
    }

private:
    QString text_;
    QColor colour_;
    std::optional<bool> chevron_;
    std::function<void(RowTextButton&)> onPressed_;
};

// The banner of a sublist: "Go to "<parent>" to add and remove others", a click opens the parent.
class ParentBanner final : public QWidget {
public:
    ParentBanner(std::function<void()> onPressed, QWidget* parent) : QWidget(parent), onPressed_(std::move(onPressed)) {
        setObjectName(QStringLiteral("shareParentBanner"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
        setFont(zyn::QuillaneTheme::of(this).textTheme().textSingle.toFont());
    }
    void setText(QString text) {
        text_ = std::move(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto colours = zyn::QuillaneTheme::of(this).colorScheme();
        p.fillRect(rect(), colours.fillSubtle);
        zyn::paintQuillaneIcon(p, QRectF(16, 8, 16, 16), {zyn::QuillaneIcons::chevron_left, 16, colours.textPrimary},
                               zyn::iconDefaultsAt(this));
        p.setPen(colours.textPrimary);
        // The text starts at 36, after the icon's 16 + 16 and a gap of 4, and taking 48 off the
        // width leaves 12 free at the right.
        p.drawText(QRect(36, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text_, Qt::ElideRight, width() - 48));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onPressed_) onPressed_();
    }

private:
    QString text_;
    std::function<void()> onPressed_;
};

// A result that already has access.
QWidget* checkMark(const QColor& accent) {
    auto* icon = new zyn::QuillaneIcon({zyn::QuillaneIcons::check, 16, accent});
    icon->setFixedSize(16, 16);
    return icon;
}

QString settingTitle(ShareLinkSetting setting) {
    const AppLocalizations& t = AppLocalizations::current();
    return setting == ShareLinkSetting::anyoneWithLink ? t.shareListCopyLinkSettingsAnyoneWithLink()
                                                       : t.shareListCopyLinkSettingsCollaboratorsOnly();
}

// What decides the body's rows: a change of it builds them again.
QString itemsKey(const ShareDocumentViewModel& model, const ShareDocumentViewModel::Items& items) {
    QString key;
    // The sign is needed because a toggled search result can stay in the list unchanged while its
    // check mark has to change: items that print as a and b, with a subscribed, give "a+b-", and
    // "a-b-" after a is removed.
    for (const auto& item : items) key += item->toString() + (model.isSubscribed(*item) ? u'+' : u'-');
    return key;
}

}  // namespace

// Opens a small menu under the given rectangle, which is in screen coordinates, and returns at
// once; the choice arrives later through the menu's actions.
void ShareService::shareText(const QString& text, const QRect& globalRect, QWidget* parent) const {
    const AppLocalizations& t = AppLocalizations::current();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("shareSheetMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    styleContextMenu(*menu, parent);
    // The actions run after this method has returned, so they keep their own copies of the text
    // and the two callbacks and do not use the service itself.
    const auto copyText = copy;
    const auto open = openUrl;
    menu->addAction(t.shareListCopyLinkButton(), [copyText, text] {
        if (copyText) copyText(text);
        else QApplication::clipboard()->setText(text);
    });
    menu->addAction(QStringLiteral("E-mail link"), [open, text] {
        if (!open) return;
        // Percent-encoding keeps the link one value inside the mailto address: ?a=1&b=2 becomes
        // %3Fa%3D1%26b%3D2 and cannot be taken for further mail fields.
        open(QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
    });
    menu->popup(globalRect.bottomLeft());
}

// The parts are created from top to bottom, then the field, then the listener, and refresh comes
// last, because it sets the visibility, text and enabled state of parts that must exist by then.
ShareDocumentPopover::ShareDocumentPopover(std::shared_ptr<ShareDocumentViewModel> viewModel, Services services, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), services_(std::move(services)) {
    setObjectName(QStringLiteral("shareDocumentPopover"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    banner_ = makeBanner();
    column->addWidget(banner_);
    if (services_.space) {
        // The row stands in a holder of its own: the holder dims it for a sublist, the row itself
        // while the user may not move the list.
        spaceHolder_ = new QWidget(this);
        auto* spaceColumn = new QVBoxLayout(spaceHolder_);
        spaceColumn->setContentsMargins(0, 0, 0, 0);
        spaceColumn->addWidget(new DocumentSpaceSettings(services_.space, spaceHolder_));
        column->addWidget(spaceHolder_);
    }
    column->addSpacing(12);
    auto* fieldHolder = new QWidget(this);
    fieldHolder->setObjectName(QStringLiteral("shareSearchHolder"));
    auto* fieldRow = new QHBoxLayout(fieldHolder);
    fieldRow->setContentsMargins(12, 0, 12, 0);
    column->addWidget(fieldHolder);
    column->addSpacing(8);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("shareBody"));
    // Caps the body so that a long list of people or results does not stretch the popover; shorter
    // content may take less.
    body_->setMaximumHeight(232);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_);
    footer_ = makeFooter();
    column->addWidget(footer_);

    // makeField parents the field to fieldHolder_ and adds it to that widget's layout, so both
    // must be in place first.
    fieldHolder_ = fieldHolder;
    makeField();

    // The listener holds a bare this, so the destructor has to remove it. The id is stored as an
    // int and cast back there.
    listenerId_ = static_cast<int>(viewModel_->addListener([this] { refresh(); }));
    refresh();
}

ShareDocumentPopover::~ShareDocumentPopover() {
    *alive_ = false;
    // If the model is already disposed, its listeners are left alone. Otherwise the listener is
    // removed before the disposal, so that disposing cannot call refresh on a popover being
    // destroyed.
    if (!viewModel_->isDisposed()) {
        viewModel_->removeListener(static_cast<zyn::ChangeNotifier::ListenerId>(listenerId_));
        viewModel_->dispose();
    }
    controller_.dispose();
}

DocumentSpaceSettings* ShareDocumentPopover::spaceSettings() const {
    // Looked up by type, since the constructor does not keep the row itself; null when no space
    // service was given.
    return spaceHolder_ ? spaceHolder_->findChild<DocumentSpaceSettings*>() : nullptr;
}

void ShareDocumentPopover::makeField() {
    SearchItemField::Props field;
    field.controller = &controller_;
    field.onSearchTermChanged = [this](const QString& value) {
        // search may notify at once and run refresh while searching_ still has its old value. The
        // explicit refresh after the flag is set brings body and footer to the new mode, and is
        // needed since the flag lives here and not in the model.
        viewModel_->search(value);
        searching_ = !value.isEmpty();
        refresh();
    };
    field.onItemSelected = [this](const std::shared_ptr<const SearchItem>& item) { viewModel_->onSubscriptionToggled(item); };
    field.onEscape = [this] { close(); };
    field.autofocus = true;
    field.bordered = true;
    field_ = new SearchItemField(std::move(field), fieldHolder_);
    field_->setObjectName(QStringLiteral("shareSearchField"));
    field_->setMinimumHeight(40);
    fieldHolder_->layout()->addWidget(field_);
}

// The field offers "Invite" (and Enter invites) only while the typed address may be invited. The
// same field changes what it offers: this runs within its typing (a Backspace that empties it),
// so the field must outlive the change.
void ShareDocumentPopover::offerInvite(bool invites) {
    // Run on every refresh, so it stops early when the field already offers the right thing and
    // leaves its handler in place.
    if (!field_ || field_->invites() == invites) return;
    if (!invites) return field_->setOnInvite(nullptr);
    field_->setOnInvite([this](const QString& email) { kit::startDetached(viewModel_->inviteUser(email)); });
}

void ShareDocumentPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Made before the popover had its window: the confirmation takes the window's theme now.
    if (copiedBadge_) {
        const auto theme = zyn::QuillaneTheme::of(this);
        const QColor text = theme.colorScheme().textPrimary;
        if (auto* check = copiedBadge_->findChild<zyn::QuillaneIcon*>()) check->setProps({zyn::QuillaneIcons::check, 20, text});
        if (auto* label = copiedBadge_->findChild<QLabel*>()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, text);
            label->setPalette(palette);
        }
    }
    // The field takes the keys once the popover shows (its route raised the window's focus fence).
    QTimer::singleShot(0, this, [self = QPointer<ShareDocumentPopover>(this)] {
        // Checked when the timer fires, not when it is set. For a sublist refresh has disabled the
        // field's holder, and with it the field, so the keys are not taken.
        if (self && self->field_ && self->field_->isEnabled()) self->field_->formField().field().setFocus(Qt::PopupFocusReason);
    });
}

QSize ShareDocumentPopover::sizeHint() const {
    // The height is what the column needs with its present body, so it can change with a rebuild,
    // while the width stays fixed.
    return {width, layout()->sizeHint().height()};
}

void ShareDocumentPopover::paintEvent(QPaintEvent*) {
    // The line is the footer's top edge but is painted by the popover, so it has to vanish when
    // refresh hides the footer during a search.
    if (!footer_ || !footer_->isVisible()) return;
    QPainter p(this);
    p.fillRect(QRect(0, footer_->y(), width, 1), zyn::QuillaneTheme::of(this).colorScheme().fillSubtle);
}

QWidget* ShareDocumentPopover::makeBanner() {
    auto* banner = new ParentBanner([this] {
        // The parent is asked for at the click, not when the banner is made, so the route is that
        // of the current one.
        if (const auto& parent = viewModel_->parentDocument()) close(QStringLiteral("/lists/") + parent->id);
    }, this);
    banner->hide();
    return banner;
}

QWidget* ShareDocumentPopover::makeFooter() {
    const AppLocalizations& t = AppLocalizations::current();
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("shareFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    if (services_.linkSettingEnabled) {
        // The label and icon are not set here: refresh fills them in from the model, and looks the
        // button up by its object name, which must therefore stay the same in both places.
        zyn::ZynButton::Props setting;
        setting.fixedSize = std::nullopt;
        setting.minSize = QSizeF(0, 32);
        setting.maxSize = QSizeF(10000, 32);
        setting.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
        // Created empty and given its props below, because the press handler needs a pointer to
        // the button to anchor the popover.
        auto* button = new zyn::ZynButton({}, footer);
        button->setObjectName(QStringLiteral("shareLinkSettingButton"));
        const QPointer<zyn::ZynButton> shown(button);
        setting.onPressed = [this, shown] {
            // A sublist follows its parent, so its setting cannot be opened here, whatever the
            // button's enabled state.
            if (!shown || viewModel_->parentDocument()) return;
            const ShareLinkSetting current = viewModel_->shareLinkSetting();
            const QPointer<ShareDocumentPopover> self(this);
            zyn::PopoverOptions options;
            options.width = 363;
            options.builder = [self, current]() -> QWidget* {
                const AppLocalizations& t = AppLocalizations::current();
                auto* holder = new QWidget;
                holder->setObjectName(QStringLiteral("shareLinkSettingPopover"));
                auto* column = new QVBoxLayout(holder);
                column->setContentsMargins(0, 8, 0, 4);
                const auto theme = zyn::QuillaneTheme::of(self);
                auto* title = styledLabel(t.shareListCopyLinkSettingsTitle(), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, holder);
                title->setContentsMargins(14, 0, 14, 4);
                column->addWidget(title);
                zyn::SelectionPopoverConfig config;
                config.showSearchField = false;
                config.selectionType = zyn::PopoverSelectionType::single;
                const std::pair<ShareLinkSetting, QString> values[] = {
                    {ShareLinkSetting::anyoneWithLink, t.shareListCopyLinkSettingsAnyoneWithLinkSubtitle()},
                    {ShareLinkSetting::collaboratorsOnly, t.shareListCopyLinkSettingsCollaboratorsOnlySubtitle()},
                };
                for (const auto& [value, subtitle] : values) {
                    zyn::PopoverItemValue item;
                    // The item ids link the two ends of the popover: leadingViewBuilder and
                    // onSelect compare them with "anyoneWithLink" and treat any other id as
                    // collaborators only.
                    item.id = value == ShareLinkSetting::anyoneWithLink ? QStringLiteral("anyoneWithLink") : QStringLiteral("collaboratorsOnly");
                    item.title = settingTitle(value);
                    item.subtitle = subtitle;
                    item.isSelected = value == current;
                    config.items.push_back(item);
                }
                config.leadingViewSize = 28;
                config.leadingViewBuilder = [](const QString& id, QWidget* parent) -> QWidget* {
                    auto* circle = new QWidget(parent);
                    circle->setFixedSize(28, 28);
                    auto* icon = new zyn::QuillaneIcon(
                        {id == QLatin1String("anyoneWithLink") ? zyn::QuillaneIcons::pencil : zyn::QuillaneIcons::lock, 16, std::nullopt}, circle);
                    icon->setGeometry(6, 6, 16, 16);
                    circle->setStyleSheet(QStringLiteral("background: transparent;"));
                    return circle;
                };
                QPointer<QWidget> panel(holder);
                config.onSelect = [self, panel](const QString& id) {
                    if (self) self->viewModel_->changeShareLinkSetting(id == QLatin1String("anyoneWithLink") ? ShareLinkSetting::anyoneWithLink
                                                                                                             : ShareLinkSetting::collaboratorsOnly);
                    if (panel) zyn::closePopover(panel);
                };
                column->addWidget(new zyn::SelectionPopover(std::move(config), holder));
                return holder;
            };
            kit::startDetached(zyn::openPopoverAny(shown, std::move(options)));
        };
        button->setProps(std::move(setting));
        row->addWidget(button, 1);
    } else {
        // Takes the setting button's place so that the copy and share buttons stay at the right.
        row->addStretch(1);
    }

    // The copy button and its confirmation share this holder. copyLink hides one as it shows the
    // other, so they take turns in the same place.
    auto* copyHolder = new QWidget(footer);
    auto* copyRow = new QHBoxLayout(copyHolder);
    copyRow->setContentsMargins(0, 0, 0, 0);
    zyn::ZynButton::Props copy;
    copy.label = t.shareListCopyLinkButton();
    copy.icon = zyn::QuillaneIcons::link;
    copy.fixedSize = std::nullopt;
    copy.minSize = QSizeF(0, 32);
    copy.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    copy.onPressed = [this] { copyLink(); };
    copyButton_ = new zyn::ZynButton(std::move(copy), copyHolder);
    copyButton_->setObjectName(QStringLiteral("shareCopyLinkButton"));
    copyRow->addWidget(copyButton_);
    auto* copied = new QWidget(copyHolder);
    copied->setObjectName(QStringLiteral("shareLinkCopied"));
    copied->setFixedHeight(32);
    auto* copiedRow = new QHBoxLayout(copied);
    copiedRow->setContentsMargins(10, 6, 12, 6);
    copiedRow->setSpacing(6);
    const auto theme = zyn::QuillaneTheme::of(this);
    auto* check = new zyn::QuillaneIcon({zyn::QuillaneIcons::check, 20, theme.colorScheme().textPrimary}, copied);
    check->setFixedSize(20, 20);
    copiedRow->addStretch(1);
    copiedRow->addWidget(check);
    copiedRow->addWidget(styledLabel(t.shareListLinkCopied(), theme.textTheme().controlsSingle, theme.colorScheme().textPrimary, copied));
    copiedRow->addStretch(1);
    copied->hide();
    copiedBadge_ = copied;
    copyRow->addWidget(copied);
    row->addWidget(copyHolder);

    zyn::ZynButton::Props share;
    share.icon = zyn::QuillaneIcons::share;
    share.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
    share.fixedSize = QSizeF(32, 32);
    share.padding = QMarginsF(0, 0, 0, 0);
    share.tooltip = t.shareListCopyLinkShareButton();
    auto* shareButton = new zyn::ZynButton({}, footer);
    shareButton->setObjectName(QStringLiteral("shareSheetButton"));
    share.onPressed = [this, shareButton] {
        // The link is asked for at the click, and an empty one opens no menu. The rectangle is
        // mapped to the screen because shareText places its menu there.
        const QString link = viewModel_->documentLink();
        if (link.isEmpty()) return;
        services_.share.shareText(link, QRect(shareButton->mapToGlobal(QPoint(0, 0)), shareButton->size()), this);
    };
    shareButton->setProps(std::move(share));
    row->addWidget(shareButton);
    return footer;
}

void ShareDocumentPopover::copyLink() {
    const QString link = viewModel_->documentLink();
    if (link.isEmpty() || !copyButton_ || !copiedBadge_) return;
    // The confirmation keeps the width the button had at the first copy, so the row stays put.
    if (copyWidth_ == 0) copyWidth_ = copyButton_->width();
    copiedBadge_->setFixedWidth(copyWidth_);
    copyButton_->hide();
    copiedBadge_->show();
    if (services_.share.copy) services_.share.copy(link);
    else QApplication::clipboard()->setText(link);
    // On the window's timers; each copy restarts the five seconds.
    copiedTimer_.call([this] {
        if (copiedBadge_) copiedBadge_->hide();
        if (copyButton_) copyButton_->show();
    });
}

void ShareDocumentPopover::close(const QString& thenPush) {
    // Copied first because closing can destroy the popover together with services_; nothing after
    // closePopover reads a member.
    const auto push = services_.push;
    zyn::closePopover(this);
    if (!thenPush.isEmpty() && push) push(thenPush);
}

// Builds the subscribers' body: the author, then a header if there is anyone else, then a tile per
// subscriber whose trailing control depends on who it is.
QWidget* ShareDocumentPopover::makeSubscribers() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto theme = zyn::QuillaneTheme::of(this);
    auto* list = new QWidget(body_);
    list->setObjectName(QStringLiteral("shareSubscribers"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    // The author's tile gets no trailing control, so the author cannot be removed from here.
    if (const auto author = viewModel_->authorItem()) {
        auto* tile = new SearchTile(makeSearchUserAvatar(*author), author->name, t.shareListDropDownAuthorItemSubtitle(), nullptr, list);
        tile->setObjectName(QStringLiteral("shareAuthorTile"));
        column->addWidget(tile);
    }
    const auto items = viewModel_->subscriberItems();
    if (!items.empty()) {
        column->addSpacing(8);
        auto* header = styledLabel(t.shareListCollaboratorsSectionHeader(), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, list);
        header->setContentsMargins(14, 0, 14, 4);
        column->addWidget(header);
    }
    // The handlers end up in widgets and in a popover with a life of its own, so they hold the
    // model weakly and check that it is not disposed.
    const std::weak_ptr<ShareDocumentViewModel> model = viewModel_;
    for (const auto& item : items) {
        // One action serves Remove, Leave and the removal of a pending user, since each ends a
        // subscription. It holds the item by shared pointer, so the item outlives the list it came
        // from.
        const auto toggle = [model, item] {
            if (auto m = model.lock(); m && !m->isDisposed()) m->onSubscriptionToggled(item);
        };
        QWidget* trailing = nullptr;
        QWidget* leading = nullptr;
        QString subtitle = t.shareListDropDownSubscriberItemSubtitle();
        if (const auto* user = dynamic_cast<const SearchUser*>(item.get())) {
            leading = makeSearchUserAvatar(*user);
            // Pending is tested first, so a pending user gets this control even when it is the
            // current user.
            if (user->status == UserStatus::pending) {
                auto* pending = new RowTextButton(t.shareListPending(), theme.colorScheme().textPrimary, {});
                pending->setObjectName(QStringLiteral("sharePendingButton"));
                pending->setChevron(false);
                const QPointer<RowTextButton> shown(pending);
                pending->setOnPressed([shown, toggle](RowTextButton&) {
                    if (!shown) return;
                    // The chevron turns up before the popover is open; onOpen then follows the
                    // popover's state and turns it down on closing. Both go through shown, as a
                    // rebuild of the body may delete the row meanwhile.
                    shown->setChevron(true);
                    zyn::PopoverOptions options;
                    options.width = 120;
                    options.positioning = zyn::PopoverPositioningType::rightAligned;
                    // The builder takes the action by copy, so the popover does not depend on the
                    // row it came from.
                    options.builder = [toggle]() -> QWidget* {
                        auto* holder = new QWidget;
                        holder->setObjectName(QStringLiteral("sharePendingPopover"));
                        holder->setFixedHeight(40);
                        auto* row = new QHBoxLayout(holder);
                        row->setContentsMargins(8, 0, 8, 0);
                        const QPointer<QWidget> panel(holder);
                        auto* remove = new RowTextButton(AppLocalizations::current().shareListDropDownOptionRemove(), zyn::accentRed(),
                                                         [toggle, panel](RowTextButton&) {
                                                             toggle();
                                                             if (panel) zyn::closePopover(panel);
                                                         }, holder);
                        row->addWidget(remove, 1);
                        return holder;
                    };
                    auto onOpen = [shown](bool open) {
                        if (shown) shown->setChevron(open);
                    };
                    kit::startDetached(zyn::openPopoverAny(shown, std::move(options), std::move(onOpen)));
                });
                trailing = pending;
            } else if (viewModel_->isCurrentUser(*item)) {
                const auto push = services_.push;
                const QPointer<ShareDocumentPopover> self(this);
                trailing = new RowTextButton(t.shareListDropDownOptionLeave(), theme.colorScheme().textPrimary, [toggle, self](RowTextButton&) {
                    toggle();
                    if (self) self->close(QStringLiteral("/inbox"));
                });
                trailing->setObjectName(QStringLiteral("shareLeaveButton"));
            } else {
                trailing = new RowTextButton(t.shareListDropDownOptionRemove(), theme.colorScheme().textPrimary,
                                             [toggle](RowTextButton&) { toggle(); });
                trailing->setObjectName(QStringLiteral("shareRemoveButton"));
            }
        } else if (const auto* team = dynamic_cast<const SearchTeam*>(item.get())) {
            leading = makeSearchTeamAvatar(team->avatarUrl);
            subtitle = t.shareListTeamMembersCount(team->memberCount);
            trailing = new RowTextButton(t.shareListDropDownOptionRemove(), theme.colorScheme().textPrimary, [toggle](RowTextButton&) { toggle(); });
            trailing->setObjectName(QStringLiteral("shareRemoveButton"));
        }
        auto* tile = new SearchTile(leading, item->name, subtitle, trailing, list);
        tile->setObjectName(QStringLiteral("shareSubscriber:") + item->id);
        column->addWidget(tile);
    }
    column->addStretch(1);
    return list;
}

QWidget* ShareDocumentPopover::makeResults() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto items = viewModel_->searchResultItems();
    // The controller is shared with the search field, so it must get the same items as the list;
    // otherwise a choice made in the field could differ from the rows shown.
    controller_.updateItems(items);
    SearchResultList::Props p;
    p.controller = &controller_;
    p.items = items;
    const std::weak_ptr<ShareDocumentViewModel> model = viewModel_;
    const QColor accent = zyn::QuillaneTheme::of(this).colorScheme().purple;
    p.rowBuilder = [model, &t, accent](const std::shared_ptr<const SearchItem>& item) -> QWidget* {
        const auto m = model.lock();
        // A mark is made just for items that have access. Toggling does not update it in place:
        // itemsKey changes and the whole list is built again.
        QWidget* mark = m && m->isSubscribed(*item) ? checkMark(accent) : nullptr;
        SearchTile* tile = nullptr;
        if (const auto* user = dynamic_cast<const SearchUser*>(item.get())) {
            tile = new SearchTile(makeSearchUserAvatar(*user), user->name, user->email, mark);
        } else {
            // No check here: an item that is not a SearchUser is taken to be a SearchTeam. A third
            // kind of item would need its own branch before this.
            const auto* team = static_cast<const SearchTeam*>(item.get());
            tile = new SearchTile(makeSearchTeamAvatar(team->avatarUrl), team->name, t.shareListTeamMembersCount(team->memberCount), mark);
        }
        tile->setObjectName(QStringLiteral("shareResult:") + item->id);
        return tile;
    };
    p.onItemSelected = [model](const std::shared_ptr<const SearchItem>& item) {
        if (auto m = model.lock(); m && !m->isDisposed()) m->onSubscriptionToggled(item);
    };
    auto* list = new SearchResultList(std::move(p), body_);
    list->setObjectName(QStringLiteral("shareResults"));
    return list;
}

// Chooses the view, describes it in a key and stops if the same view is already up, which keeps
// the present widgets through notifications that change nothing shown.
void ShareDocumentPopover::rebuildBody() {
    int kind = subscribersBody;
    QString key;
    if (searching_) {
        kind = viewModel_->canInviteToQuillane() ? inviteBody : resultsBody;
    }
    switch (kind) {
        case subscribersBody: {
            const auto author = viewModel_->authorItem();
            key = (author ? author->toString() : QString()) + u'|' + itemsKey(*viewModel_, viewModel_->subscriberItems());
            break;
        }
        // canInviteToQuillane must come with a check result, since the result is read here and
        // below without a test.
        case inviteBody: key = viewModel_->userInviteCheckResult()->message; break;
        default: key = itemsKey(*viewModel_, viewModel_->searchResultItems()); break;
    }
    // bodyView_ is tested as well, so the first call builds a view whatever the stored kind and
    // key are.
    if (kind == bodyKind_ && key == bodyKey_ && bodyView_) return;
    bodyKind_ = kind;
    bodyKey_ = key;
    delete bodyView_.data();
    QWidget* view = nullptr;
    switch (kind) {
        case subscribersBody: view = makeSubscribers(); break;
        case inviteBody: {
            const auto theme = zyn::QuillaneTheme::of(this);
            auto* message = styledLabel(viewModel_->userInviteCheckResult()->message, theme.textTheme().textSingle, theme.colorScheme().textPrimary, body_);
            message->setObjectName(QStringLiteral("shareInviteMessage"));
            message->setWordWrap(true);
            message->setContentsMargins(12, 0, 12, 12);
            view = message;
            break;
        }
        default: view = makeResults(); break;
    }
    bodyView_ = view;
    body_->layout()->addWidget(view);
    // A child added while its parent is on screen is not visible at once, and the layout would
    // count no height for it when refresh adjusts the size.
    view->show();
}

// Brings each part in line with the model; called by the listener, by typing and once by the
// constructor. The order matters: body and footer are settled first, then the size is taken from
// them.
void ShareDocumentPopover::refresh() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto& parent = viewModel_->parentDocument();
    if (auto* banner = static_cast<ParentBanner*>(banner_.data())) {
        banner->setVisible(parent.has_value());
        if (parent) banner->setText(t.shareListSublistBanner(parent->title));
    }
    // A sublist takes its access from the parent: field, space row, body and setting button go
    // off, while the banner and the copy and share buttons keep working.
    const bool enabled = !parent;
    if (field_) setShownEnabled(field_->parentWidget(), enabled);
    setShownEnabled(spaceHolder_, enabled);
    setShownEnabled(body_, enabled);
    offerInvite(viewModel_->canInviteToQuillane());
    rebuildBody();
    if (footer_) {
        footer_->setVisible(!searching_);
        if (auto* setting = footer_->findChild<zyn::ZynButton*>(QStringLiteral("shareLinkSettingButton"))) {
            // The present props are read, changed and written back, which keeps the press handler
            // and style from makeFooter.
            zyn::ZynButton::Props props = setting->props();
            props.label = settingTitle(viewModel_->shareLinkSetting());
            props.icon = zyn::QuillaneIcons::chevron_down;
            setting->setProps(std::move(props));
            setShownEnabled(setting, enabled);
        }
    }
    // The panel around is told first, then the popover fits itself to its new sizeHint; update
    // repaints the line above the footer, which may have moved.
    if (auto* panel = zyn::popoverPanelOf(this)) panel->updateGeometry();
    adjustSize();
    update();
}

}  // namespace quillane

#include "moc_share_document_popover.cpp"
