/*
 * Runs a people or label search for the composing token of a text field and writes the chosen item
 * back into the text. A started token resets the search and shows the popup, and each new value of
 * the token starts a detached query whose answer fills the rows. A choice by key, by click or by
 * exact match ends in submitComposingToken, which edits the text through the controller. Ending
 * the token makes the controller call back here, and that closes the popup. searching_, type_ and
 * searchNumber_ are shared by these paths and decide whether a key or a late answer still counts.
 */
#include "ui/quillane/ui/textfields/token_search_popover.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QKeyEvent>

#include <algorithm>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

constexpr int kPopoverWidth = 280;
constexpr int kPopoverMaxHeight = 360;
constexpr double kAvatarSize = 20;

// The same keys that handlePopoverKeyboardInteraction acts on. A key added there has to be added
// here too, or the field would act on it as well.
bool isPopoverKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// "anna " has 5 characters against 4 trimmed, so it gives true: the loaders read an outer space as
// a sign that the name is finished.
bool hasOuterSpaces(const QString& query) { return query.size() != query.trimmed().size(); }

// The id comes back in onItemSelected and leadingView. People pass their user id, while labels
// pass their own text as both id and title.
zyn::PopoverItemValue row(const QString& id, const QString& title) {
    zyn::PopoverItemValue value;
    value.id = id;
    value.title = title;
    return value;
}

}  // namespace

TokenSearchPopover::TokenSearchPopover(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

TokenSearchPopover::~TokenSearchPopover() = default;

// The reset comes before the first query, because an answer is dropped unless searching_ is set
// and startSearch would wipe rows already loaded. A trigger other than "#" and "@" opens nothing.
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

// Unlike a start, a change clears nothing, so the earlier rows and highlight stay in place until
// the new answer arrives.
void TokenSearchPopover::onComposingTokenChanged(const ComposingTokenAttributionPtr&, const QString& trigger, int,
                                                 const QString& value) {
    load(trigger, value);
}

void TokenSearchPopover::onComposingTokenCancelled(const ComposingTokenAttributionPtr&, const QString&, int,
                                                   ComposingTokenCancelReason) {
    // The controller has already forgotten the token when it calls this, so the
    // clearComposingToken inside cancelSearch returns at once and the two do not call each other
    // endlessly.
    cancelSearch();
}

// Nothing awaits the query, so each loader checks for itself that its answer is still wanted.
// Without a host callback for the trigger no query runs and the list stays empty.
void TokenSearchPopover::load(const QString& trigger, const QString& value) {
    if (trigger == u"#" && host_.searchLabels) kit::startDetached(loadSearchResultsForLabelQuery(value));
    if (trigger == u"@" && host_.searchUsers) kit::startDetached(loadSearchResultsForUserQuery(value));
}

// The highlight goes to -1, which the people loader takes to mean that no row was picked yet. The
// popup is shown last because showPopover builds its rows by type_.
void TokenSearchPopover::startSearch(TokenType type) {
    searching_ = true;
    type_ = type;
    users_.clear();
    labels_.clear();
    popupController_.setItems({});
    popupController_.setSelectedItemIndex(-1);
    popupController_.setSearchTerm(QString());
    showPopover();
}

void TokenSearchPopover::closeSearchDialog() {
    searching_ = false;
    type_.reset();
    // An answer still on its way belongs to the search just closed.
    ++searchNumber_;
    if (popup_) popup_->setShown(false);
}

// The search is closed before the token is cleared. Clearing calls back through
// onComposingTokenCancelled into this method, and that second pass finds no active token and
// stops.
void TokenSearchPopover::cancelSearch() {
    closeSearchDialog();
    if (host_.controller) host_.controller->clearComposingToken(ComposingTokenCancelReason::clientRequest);
}

QCoro::Task<> TokenSearchPopover::loadSearchResultsForUserQuery(QString query) {
    // Taken before the wait. If "a" gets number 4 and "an" gets 5, the answer to "a" finds 5 in
    // searchNumber_ and is dropped, whichever answer comes first.
    const quint64 number = ++searchNumber_;
    const bool padded = hasOuterSpaces(query);
    QPointer<TokenSearchPopover> self(this);
    auto searched = host_.searchUsers(query);
    std::vector<User> users = co_await std::move(searched);
    // self is tested first, since the popover may be destroyed during the wait and the other two
    // tests read its members.
    if (!self || number != self->searchNumber_ || !self->searching_) co_return;
    users_ = std::move(users);
    // With nobody found the token ends and the typed characters stay as plain text. The label
    // search stays open instead, as an unknown name may become a new label.
    if (users_.empty()) {
        host_.controller->clearComposingToken(ComposingTokenCancelReason::clientRequest);
        co_return;
    }
    // "Anna " with "anna" as the only match is submitted without Enter. Without the outer space
    // the user may still be typing a longer name, so the list is shown.
    if (users_.size() == 1 && padded && displayName(users_.front()).compare(query.trimmed(), Qt::CaseInsensitive) == 0) {
        submitSelectedUser(users_.front());
        co_return;
    }
    std::vector<zyn::PopoverItemValue> rows;
    for (const User& user : users_) rows.push_back(row(user.id, displayName(user)));
    popupController_.setItems(std::move(rows));
    // Only an unset highlight is moved to the first row; one the user has already moved keeps its
    // index when a newer answer arrives.
    if (popupController_.selectedItemIndex() == -1) popupController_.setSelectedItemIndex(0);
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
    std::vector<zyn::PopoverItemValue> rows;
    for (const QString& label : labels_) rows.push_back(row(label, label));
    popupController_.setItems(std::move(rows));
    // The term is what submitSelectedSearchItem falls back on when the highlight is on no listed
    // label. Index 0 is set even for an empty list, so that Enter can submit the term as a new
    // label.
    popupController_.setSearchTerm(query);
    popupController_.setSelectedItemIndex(0);
}

bool TokenSearchPopover::handlePopoverKeyboardInteraction(const QKeyEvent& event) {
    if (!searching_) return false;
    // Only the press is taken, so one stroke does not act a second time on its release.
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
        // Before the first answer nothing is highlighted, so the key is reported as not taken.
        if (popupController_.selectedItemIndex() < 0) return false;
        submitSelectedSearchItem();
        return true;
    case Qt::Key_Escape:
        cancelSearch();
        return true;
    default: return false;
    }
}

// The handler holds a guarded pointer, so a field that keeps it longer than the popover lives gets
// notHandled.
kit::editor::TextFieldKeyboardHandler TokenSearchPopover::blocker() {
    QPointer<TokenSearchPopover> self(this);
    return [self](const QKeyEvent& event, TextFieldContext&) {
        if (self && self->searching_ && isPopoverKey(event.key())) return TextFieldKeyboardHandlerResult::blocked;
        return TextFieldKeyboardHandlerResult::notHandled;
    };
}

void TokenSearchPopover::moveSelection(int delta) {
    // With no listed row (only the new-label row) the highlight stays, so Enter keeps it.
    if (popupController_.items().empty()) return;
    delta > 0 ? popupController_.moveSelectionDown() : popupController_.moveSelectionUp();
}

void TokenSearchPopover::submitSelectedSearchItem() {
    if (!type_) return;
    if (*type_ == TokenType::label) {
        const int selected = popupController_.selectedItemIndex();
        // With two labels, index 1 submits the second one, while index 0 on an empty list submits
        // the search term. People have no such fallback: an index outside users_ does nothing.
        submitSelectedLabel(selected >= 0 && selected < int(labels_.size()) ? labels_[selected] : popupController_.searchTerm());
    } else if (const int selected = popupController_.selectedItemIndex(); selected >= 0 && selected < int(users_.size())) {
        submitSelectedUser(users_[selected]);
    }
}

void TokenSearchPopover::submitSelectedUser(const User& user) {
    // A copy, because the argument may refer into users_, which a search started during the
    // submission would clear. The host callback runs after the text has been changed.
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
    // Read before the controller is touched, because ending the token runs closeSearchDialog,
    // which resets type_.
    const TokenType type = type_.value_or(TokenType::user);
    // Holds replacing the token and adding the space together as one change for listeners.
    controller.startTransaction();
    if (host_.keepChosenItems) {
        // The trigger is part of the token, so "Anna Smith" becomes "@Anna Smith"; the controller
        // deletes a stable token whose text differs from its attribution.
        const QString token = (type == TokenType::user ? QStringLiteral("@") : QStringLiteral("#")) + value;
        controller.submitComposingToken(std::make_shared<const QuillaneStableTokenAttribution>(token, type));
        controller.insertAtCaret(QStringLiteral(" "));
    } else {
        controller.deleteComposingToken();
    }
    controller.endTransaction(true);
}

void TokenSearchPopover::showPopover() {
    // Without an anchor the search still runs and takes keys, just with no popup.
    if (!host_.anchor || !type_) return;
    QPointer<TokenSearchPopover> self(this);
    SearchResultsPopup::Props props;
    props.controller = &popupController_;
    props.anchor = host_.anchor;
    props.width = kPopoverWidth;
    props.maxHeight = kPopoverMaxHeight;
    props.onTapOutside = [self] {
        if (self) self->cancelSearch();
    };
    props.onItemSelected = [self](const QString& id) {
        if (!self || !self->type_) return;
        if (*self->type_ == TokenType::label) {
            self->submitSelectedLabel(id);
            return;
        }
        // Looked up at the time of the click, as a newer answer may have replaced users_; an id no
        // longer listed is ignored.
        const auto found = std::find_if(self->users_.begin(), self->users_.end(), [&id](const User& u) { return u.id == id; });
        if (found != self->users_.end()) self->submitSelectedUser(*found);
    };
    if (*type_ == TokenType::user) {
        // Each person's row is led by the person's round avatar.
        props.leadingView = [self](const QString& id, QWidget* parent) -> QWidget* {
            if (!self) return nullptr;
            const auto found = std::find_if(self->users_.begin(), self->users_.end(), [&id](const User& u) { return u.id == id; });
            if (found == self->users_.end()) return nullptr;
            UserAvatar::Props avatar;
            avatar.user = UserStub::fromUser(*found);
            avatar.size = kAvatarSize;
            return new UserAvatar(std::move(avatar), parent);
        };
        props.leadingViewSize = kAvatarSize;
    }
    // Only labels get a row for a new item, since a person cannot be created by typing a name.
    if (*type_ == TokenType::label) {
        props.leading = [](const QString&, bool) -> std::optional<zyn::QuillaneIconData> { return zyn::QuillaneIcons::label; };
        props.newItemTitle = [](const QString& term) { return AppLocalizations::current().newLabelText(term); };
        props.onNewItem = [self](const QString& term) {
            if (self) self->submitSelectedLabel(term);
        };
    }
    // An existing popup is reused. Its properties are replaced before it is shown, so the
    // callbacks of the previous search type are gone by then.
    if (popup_) {
        popup_->setProps(std::move(props));
        popup_->setShown(true);
    } else {
        popup_ = std::make_unique<SearchResultsPopup>(std::move(props));
    }
}

}  // namespace quillane

#include "moc_token_search_popover.cpp"
