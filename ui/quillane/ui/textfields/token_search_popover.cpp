#include "ui/quillane/ui/textfields/token_search_popover.h"

#include "kit/async/detached.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QKeyEvent>

#include <algorithm>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

constexpr int kPopoverWidth = 280;
constexpr int kPopoverMaxHeight = 360;

bool isPopoverKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool hasOuterSpaces(const QString& query) { return query.size() != query.trimmed().size(); }

zyn::PopoverItemValue row(const QString& id, const QString& title) {
    zyn::PopoverItemValue value;
    value.id = id;
    value.title = title;
    return value;
}

}  // namespace

TokenSearchPopover::TokenSearchPopover(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

TokenSearchPopover::~TokenSearchPopover() {
    if (popover_) delete popover_.data();
}

void TokenSearchPopover::onComposingTokenStarted(const ComposingTokenAttributionPtr&, const QString& trigger,
                                                 const QString& value, int) {
    if (trigger == u"#") {
        startSearch(TokenType::label);
    } else if (trigger == u"@") {
        startSearch(TokenType::user);
    } else {
        return;
    }
    load(trigger, value);
}

void TokenSearchPopover::onComposingTokenChanged(const ComposingTokenAttributionPtr&, const QString& trigger, int,
                                                 const QString& value) {
    load(trigger, value);
}

void TokenSearchPopover::onComposingTokenCancelled(const ComposingTokenAttributionPtr&, const QString&, int,
                                                   ComposingTokenCancelReason) {
    cancelSearch();
}

void TokenSearchPopover::load(const QString& trigger, const QString& value) {
    if (trigger == u"#" && host_.searchLabels) kit::startDetached(loadSearchResultsForLabelQuery(value));
    if (trigger == u"@" && host_.searchUsers) kit::startDetached(loadSearchResultsForUserQuery(value));
}

void TokenSearchPopover::startSearch(TokenType type) {
    searching_ = true;
    type_ = type;
    items_.clear();
    users_.clear();
    labels_.clear();
    selected_ = -1;
    searchTerm_.clear();
    showPopover();
}

void TokenSearchPopover::closeSearchDialog() {
    searching_ = false;
    type_.reset();
    // An answer still on its way belongs to the search just closed.
    ++searchNumber_;
    removePopover();
}

void TokenSearchPopover::removePopover() {
    if (!popover_) return;
    popover_->hide();
    if (auto* overlay = qobject_cast<kit::OverlayHost*>(popover_->parentWidget())) overlay->removeEntry(popover_);
    // Possibly inside the popover's own row callback: deleted once that returns.
    popover_->deleteLater();
    popover_.clear();
}

void TokenSearchPopover::cancelSearch() {
    closeSearchDialog();
    if (host_.controller) host_.controller->clearComposingToken(ComposingTokenCancelReason::clientRequest);
}

QCoro::Task<> TokenSearchPopover::loadSearchResultsForUserQuery(QString query) {
    const quint64 number = ++searchNumber_;
    const bool padded = hasOuterSpaces(query);
    QPointer<TokenSearchPopover> self(this);
    auto searched = host_.searchUsers(query);
    std::vector<User> users = co_await std::move(searched);
    if (!self || number != self->searchNumber_ || !self->searching_) co_return;
    users_ = std::move(users);
    if (users_.empty()) {
        host_.controller->clearComposingToken(ComposingTokenCancelReason::clientRequest);
        co_return;
    }
    if (users_.size() == 1 && padded && displayName(users_.front()).compare(query.trimmed(), Qt::CaseInsensitive) == 0) {
        submitSelectedUser(users_.front());
        co_return;
    }
    items_.clear();
    for (const User& user : users_) items_.push_back(row(user.id, displayName(user)));
    if (selected_ == -1) selected_ = 0;
    selected_ = std::min(selected_, int(items_.size()) - 1);
    refreshPopover();
}

QCoro::Task<> TokenSearchPopover::loadSearchResultsForLabelQuery(QString query) {
    const quint64 number = ++searchNumber_;
    const bool padded = hasOuterSpaces(query);
    QPointer<TokenSearchPopover> self(this);
    auto searched = host_.searchLabels(query);
    std::vector<QString> labels = co_await std::move(searched);
    if (!self || number != self->searchNumber_ || !self->searching_) co_return;
    labels_ = std::move(labels);
    if (labels_.size() == 1 && padded && labels_.front().compare(query.trimmed(), Qt::CaseInsensitive) == 0) {
        submitSelectedLabel(labels_.front());
        co_return;
    }
    items_.clear();
    for (const QString& label : labels_) items_.push_back(row(label, label));
    searchTerm_ = query;
    selected_ = 0;
    refreshPopover();
}

bool TokenSearchPopover::handlePopoverKeyboardInteraction(const QKeyEvent& event) {
    if (!searching_) return false;
    if (event.type() != QEvent::KeyPress) return false;
    switch (event.key()) {
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (selected_ < 0) return false;
        submitSelectedSearchItem();
        return true;
    case Qt::Key_Escape:
        cancelSearch();
        return true;
    default: return false;
    }
}

kit::editor::TextFieldKeyboardHandler TokenSearchPopover::blocker() {
    QPointer<TokenSearchPopover> self(this);
    return [self](const QKeyEvent& event, TextFieldContext&) {
        if (self && self->searching_ && isPopoverKey(event.key())) return TextFieldKeyboardHandlerResult::blocked;
        return TextFieldKeyboardHandlerResult::notHandled;
    };
}

void TokenSearchPopover::moveSelection(int delta) {
    // With no listed row (only the new-label row) the highlight stays, so Enter keeps it.
    if (items_.empty()) return;
    const int n = int(items_.size());
    selected_ = ((selected_ < 0 ? (delta > 0 ? -1 : 0) : selected_) + delta + n) % n;
    refreshPopover();
}

void TokenSearchPopover::submitSelectedSearchItem() {
    if (!type_) return;
    if (*type_ == TokenType::label) {
        submitSelectedLabel(selected_ >= 0 && selected_ < int(labels_.size()) ? labels_[selected_] : searchTerm_);
    } else if (selected_ >= 0 && selected_ < int(users_.size())) {
        submitSelectedUser(users_[selected_]);
    }
}

void TokenSearchPopover::submitSelectedUser(const User& user) {
    const User chosen = user;
    submitComposingToken(displayName(chosen));
    if (host_.onUserSubmitted) host_.onUserSubmitted(chosen);
}

void TokenSearchPopover::submitSelectedLabel(const QString& label) {
    const QString chosen = label;
    submitComposingToken(chosen);
    if (host_.onLabelSubmitted) host_.onLabelSubmitted(chosen);
}

void TokenSearchPopover::submitComposingToken(const QString& value) {
    TokenizingAttributedTextEditingController& controller = *host_.controller;
    const TokenType type = type_.value_or(TokenType::user);
    controller.startTransaction();
    if (host_.keepChosenItems) {
        const QString token = (type == TokenType::user ? QStringLiteral("@") : QStringLiteral("#")) + value;
        controller.submitComposingToken(std::make_shared<const QuillaneStableTokenAttribution>(token, type));
        controller.insertAtCaret(QStringLiteral(" "));
    } else {
        controller.deleteComposingToken();
    }
    controller.endTransaction(true);
}

void TokenSearchPopover::showPopover() {
    removePopover();
    if (!host_.anchor) return;
    kit::OverlayHost& overlay = kit::WindowContext::of(host_.anchor).overlay();
    popover_ = new zyn::SelectionPopover(zyn::SelectionPopoverConfig{}, &overlay);
    popover_->setFocusPolicy(Qt::NoFocus);
    popover_->setObjectName(QStringLiteral("TokenSearchPopover"));
    refreshPopover();
    overlay.insertEntry(popover_);
    popover_->show();
    placePopover();
}

void TokenSearchPopover::refreshPopover() {
    if (!popover_) return;
    QPointer<TokenSearchPopover> self(this);
    zyn::SelectionPopoverConfig config;
    for (const auto& item : items_) config.items.push_back(item);
    config.showSearchField = false;
    config.selectionType = zyn::PopoverSelectionType::none;
    if (selected_ >= 0) config.highlightedIndex = selected_;
    config.searchTerm = searchTerm_;
    config.onSelect = [self](const QString& id) {
        if (!self || !self->type_) return;
        if (*self->type_ == TokenType::label) {
            self->submitSelectedLabel(id);
            return;
        }
        const auto found = std::find_if(self->users_.begin(), self->users_.end(), [&id](const User& u) { return u.id == id; });
        if (found != self->users_.end()) self->submitSelectedUser(*found);
    };
    if (type_ == TokenType::label) {
        const std::vector<QString> labels = labels_;
        config.newItemLabelBuilder = [labels](const QString& term) -> std::optional<QString> {
            if (term.isEmpty() || std::find(labels.begin(), labels.end(), term) != labels.end()) return std::nullopt;
            return AppLocalizations::current().newLabelText(term);
        };
        config.onAddNewItem = [self](const QString& term) {
            if (self) self->submitSelectedLabel(term);
        };
        config.iconBuilder = [](const QString&) -> std::optional<zyn::QuillaneIconData> { return zyn::QuillaneIcons::label; };
    }
    popover_->setConfig(std::move(config));
    placePopover();
}

void TokenSearchPopover::placePopover() {
    if (!popover_ || !host_.anchor) return;
    QWidget* overlay = popover_->parentWidget();
    const QPoint below = host_.anchor->mapTo(host_.anchor->window(), QPoint(0, host_.anchor->height() + 4));
    const QPoint at = overlay->mapFrom(host_.anchor->window(), below);
    const int height = std::min(popover_->heightForWidth(kPopoverWidth), kPopoverMaxHeight);
    popover_->setGeometry(at.x(), at.y(), kPopoverWidth, std::max(height, 8));
    if (auto* host = qobject_cast<kit::OverlayHost*>(overlay)) host->entriesChanged();
}

}  // namespace quillane
