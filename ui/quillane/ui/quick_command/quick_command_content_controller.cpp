/*
 * Keeps the state of one quick command entry and turns field events, keys and clicks into
 * searches, choices and host actions. selectionType_ decides which list the highlight refers to
 * and what the keys do. Accepted people, labels and dates collect in members until takeAction()
 * passes them to the host. onShow() stores the opening's completer, and close() wipes the entry
 * and completes it. Changes are announced through notifyListeners(), mostly by the public methods
 * after their private helpers have run.
 */
#include "ui/quillane/ui/quick_command/quick_command_content_controller.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"

#include <algorithm>
#include <utility>

namespace quillane {

namespace {

constexpr QChar kUserTrigger = u'@';
constexpr QChar kLabelTrigger = u'#';

// Trims the end only: "  Buy milk  " becomes "  Buy milk".
QString withoutTrailingSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

}  // namespace

const QString& QuickCommandContentController::replacedOpeningMessage() {
    static const QString message = QStringLiteral("New quick command opened before completion of this one.");
    return message;
}

QuickCommandContentController::QuickCommandContentController(Host host, Field field)
    : host_(std::move(host)), field_(std::move(field)) {}

QuickCommandContentController::~QuickCommandContentController() = default;

void QuickCommandContentController::listen(kit::Stream<ShowQuickCommandEvent> shows, kit::Stream<HideQuickCommandEvent> hides) {
    shows_ = shows.listen([this](const ShowQuickCommandEvent& event) { onShow(event); });
    hides_ = hides.listen([this](const HideQuickCommandEvent&) { onHide(); });
}

// Dropping alive_ tells a list creation still in progress that it must not touch this object when
// it resumes.
void QuickCommandContentController::dispose() {
    shows_.cancel();
    hides_.cancel();
    alive_.reset();
    DisposeAwareChangeNotifier::dispose();
}

void QuickCommandContentController::onTextChanged(const QString& text) { text_ = text; }

void QuickCommandContentController::onTokenStarted(QChar trigger, const QString& text) {
    if (trigger == kLabelTrigger) {
        tokenTrigger_ = trigger;
        searchTerm_ = text;
        selectionType_ = TokenSelectionType::label;
        updateLabelSearch();
    } else if (trigger == kUserTrigger) {
        tokenTrigger_ = trigger;
        searchTerm_ = text;
        selectionType_ = TokenSelectionType::user;
        updateUserSearch();
    }
    notifyListeners();
}

// Refreshes the results but leaves selectionType_ and tokenTrigger_ alone; it relies on
// onTokenStarted() having set both.
void QuickCommandContentController::onTokenChanged(QChar trigger, const QString& text) {
    if (trigger == kLabelTrigger) {
        searchTerm_ = text;
        updateLabelSearch();
    } else if (trigger == kUserTrigger) {
        searchTerm_ = text;
        updateUserSearch();
    }
    notifyListeners();
}

void QuickCommandContentController::onTokenCancelled(QChar trigger) {
    tokenTrigger_.reset();
    if (trigger == kLabelTrigger || trigger == kUserTrigger) {
        searchTerm_.clear();
        selectionType_ = TokenSelectionType::none;
    }
    notifyListeners();
}

// A recognised date takes over the result area even from a running search. When it is withdrawn,
// the area returns to the action rows only if it was showing the date, so a search begun since
// then stays open. A date already accepted into dueDate_ is not affected.
void QuickCommandContentController::onDueDateRecognised(std::optional<DueDate> dueDate) {
    recognised_ = std::move(dueDate);
    if (recognised_ && selectionType_ != TokenSelectionType::dueDate) {
        selectionType_ = TokenSelectionType::dueDate;
    } else if (!recognised_ && selectionType_ == TokenSelectionType::dueDate) {
        selectionType_ = TokenSelectionType::none;
    }
    notifyListeners();
}

void QuickCommandContentController::updateUserSearch() {
    userResults_ = host_.searchUsers(searchTerm_);
    highlightedIndex_ = 0;
    // With nobody found the search ends and the typed text stays in the field. tokenTrigger_ is
    // not reset here, which lets tab() still recognise the token.
    if (userResults_.empty()) {
        searchTerm_.clear();
        selectionType_ = TokenSelectionType::none;
        if (field_.clearComposingToken) field_.clearComposingToken();
        return;
    }
    const QString trimmed = searchTerm_.trimmed();
    // A blank typed after a full name accepts the person. With "Ann Lee" as the only result, the
    // term "ann lee " trims to "ann lee", differs from the raw term and matches without regard to
    // case; "ann lee" without the blank keeps searching.
    if (userResults_.size() == 1 && trimmed != searchTerm_ && displayName(userResults_.front()).toLower() == trimmed.toLower()) {
        const User chosen = userResults_.front();
        selectUser(chosen);
    }
}

void QuickCommandContentController::updateLabelSearch() {
    createNewLabel_ = false;
    labelResults_ = host_.searchLabels(searchTerm_, labels_);
    // The typed term is offered as a new label unless it is empty, already among the results or
    // already chosen. The comparison is exact and case-sensitive: "ur" with the result "urgent"
    // gives "ur", "urgent". The new label comes first, so it is also the highlighted row.
    if (!searchTerm_.isEmpty() && !labelResults_.contains(searchTerm_) && !labels_.contains(searchTerm_)) {
        createNewLabel_ = true;
        labelResults_.prepend(searchTerm_);
    }
    highlightedIndex_ = 0;
}

// Row indexes refer to this list, not to the enum values, since optional rows are left out.
// Without createList, for example, index 1 is talk if openTalk is set. The highlight, clicks and
// takeAction() all depend on this order.
std::vector<QuickCommandAction> QuickCommandContentController::actions() const {
    std::vector<QuickCommandAction> rows{QuickCommandAction::createTask};
    if (host_.createList) rows.push_back(QuickCommandAction::createList);
    if (host_.openTalk) rows.push_back(QuickCommandAction::talk);
    if (meetingSummariesEnabled()) rows.push_back(QuickCommandAction::meetingSummaries);
    if (linkedApp_) rows.push_back(QuickCommandAction::removeLinkedApp);
    return rows;
}

bool QuickCommandContentController::hasRows() const { return rowCount() > 0; }

int QuickCommandContentController::rowCount() const {
    switch (selectionType_) {
    case TokenSelectionType::none: return static_cast<int>(actions().size());
    case TokenSelectionType::user: return static_cast<int>(userResults_.size());
    case TokenSelectionType::label: return static_cast<int>(labelResults_.size());
    case TokenSelectionType::dueDate: return recognised_ ? 1 : 0;
    }
    return 0;
}

void QuickCommandContentController::moveUp() {
    if (!hasRows()) return;
    highlightedIndex_ = std::max(0, highlightedIndex_ - 1);
    notifyListeners();
}

void QuickCommandContentController::moveDown() {
    // With no rows the clamp below would give min(0 + 1, -1) = -1, an invalid highlight.
    if (!hasRows()) return;
    // Stops at the last row and does not wrap: with three rows, index 2 gives min(3, 2) = 2.
    highlightedIndex_ = std::min(highlightedIndex_ + 1, rowCount() - 1);
    notifyListeners();
}

// Accepts the highlighted result and returns false when there is nothing to accept, which includes
// the action rows. It does not notify; the callers do so on success.
bool QuickCommandContentController::selectHighlighted() {
    const int index = highlightedIndex_;
    switch (selectionType_) {
    case TokenSelectionType::none: return false;
    case TokenSelectionType::user:
        if (index < 0 || index >= static_cast<int>(userResults_.size())) return false;
        selectUser(userResults_[static_cast<std::size_t>(index)]);
        break;
    case TokenSelectionType::label:
        if (index < 0 || index >= labelResults_.size()) return false;
        selectLabel(labelResults_.at(index));
        break;
    case TokenSelectionType::dueDate:
        if (!recognised_) return false;
        // The date is stored and the area closed before the field is edited. If the edit makes the
        // field report that the phrase is gone, onDueDateRecognised() clears recognised_ and
        // leaves the accepted date in place.
        dueDate_ = recognised_;
        selectionType_ = TokenSelectionType::none;
        if (field_.removeComposingDueDate) field_.removeComposingDueDate();
        break;
    }
    highlightedIndex_ = 0;
    return true;
}

void QuickCommandContentController::selectUser(const User& user) {
    // The argument may refer to an element of userResults_, so it has to be copied before that
    // vector is cleared.
    assignee_ = user;
    userResults_.clear();
    searchTerm_.clear();
    selectionType_ = TokenSelectionType::none;
    if (field_.deleteComposingToken) field_.deleteComposingToken();
}

void QuickCommandContentController::selectLabel(const QString& label) {
    // As with users, the label may live in labelResults_ and is appended before that list is
    // cleared.
    labels_ << label;
    labelResults_.clear();
    searchTerm_.clear();
    selectionType_ = TokenSelectionType::none;
    if (field_.deleteComposingToken) field_.deleteComposingToken();
}

bool QuickCommandContentController::selectOrEndEmptyPersonSearch() {
    if (selectHighlighted()) {
        notifyListeners();
        return true;
    }
    if (tokenTrigger_ == kUserTrigger && userResults_.empty()) {
        if (field_.clearComposingToken) field_.clearComposingToken();
        notifyListeners();
        return true;
    }
    return false;
}

// While the action rows are showing, which is also the case after a person search that found
// nobody, Enter runs the highlighted action. The key counts as handled even if the action does
// nothing, as createTask does with blank text.
bool QuickCommandContentController::enter() {
    if (selectionType_ == TokenSelectionType::none) {
        takeAction(highlightedIndex_);
        notifyListeners();
        return true;
    }
    return selectOrEndEmptyPersonSearch();
}

bool QuickCommandContentController::tab() {
    // With a token being typed Tab is taken even when it does nothing.
    return selectOrEndEmptyPersonSearch() || tokenTrigger_.has_value();
}

bool QuickCommandContentController::escape() {
    // State is not changed here: the offer disappears once the field reports that no date is
    // recognised.
    if (selectionType_ != TokenSelectionType::dueDate) return false;
    if (field_.cancelDueDateComposing) field_.cancelDueDateComposing();
    return true;
}

void QuickCommandContentController::dismiss() {
    // The opening is completed before the host is told. If the host answers with a hide event,
    // close() runs again but finds no completer left.
    close();
    if (host_.dismiss) host_.dismiss();
}

void QuickCommandContentController::clickAction(int index) {
    highlightedIndex_ = index;
    takeAction(index);
    notifyListeners();
}

void QuickCommandContentController::clickResult(int index) {
    highlightedIndex_ = index;
    if (selectHighlighted()) notifyListeners();
}

// The rows are computed afresh, so the index is checked against what is offered now. Optional host
// functions can be called without a check below, because their rows exist only when they are set.
void QuickCommandContentController::takeAction(int index) {
    const auto rows = actions();
    if (index < 0 || index >= static_cast<int>(rows.size())) {
        // No row at the index (the linked app it pointed at is gone): only the highlight returns.
        highlightedIndex_ = 0;
        return;
    }
    switch (rows[static_cast<std::size_t>(index)]) {
    case QuickCommandAction::createTask: {
        if (text_.trimmed().isEmpty()) return;
        std::optional<QString> assigneeId;
        if (assignee_) assigneeId = assignee_->id;
        // Has to come before close(), which empties the fields passed here.
        host_.createTask(withoutTrailingSpace(text_), assigneeId, labels_, dueDate_, linkedApp_, openedUsingShortcut_);
        close();
        break;
    }
    case QuickCommandAction::createList:
        kit::startDetached(createListThenClose(alive_, this, text_));
        break;
    case QuickCommandAction::talk:
        dismiss();
        host_.openTalk();
        break;
    case QuickCommandAction::meetingSummaries:
        dismiss();
        host_.openMeetingSummaries();
        break;
    case QuickCommandAction::removeLinkedApp:
        // This row exists only while an app is linked, so it vanishes with the app and the
        // highlight must move.
        linkedApp_.reset();
        highlightedIndex_ = 0;
        break;
    }
}

// The text and the callable are kept in the coroutine's own frame. After the wait self may be
// gone, so alive is tested before it is used again. If the creation fails, close() is not reached
// and the entry is kept.
QCoro::Task<> QuickCommandContentController::createListThenClose(std::weak_ptr<bool> alive, QuickCommandContentController* self, QString text) {
    auto create = self->host_.createList;
    co_await create(std::move(text));
    if (alive.expired()) co_return;
    self->close();
}

void QuickCommandContentController::close() {
    selectionType_ = TokenSelectionType::none;
    labels_.clear();
    labelResults_.clear();
    userResults_.clear();
    assignee_.reset();
    dueDate_.reset();
    recognised_.reset();
    tokenTrigger_.reset();
    searchTerm_.clear();
    createNewLabel_ = false;
    text_.clear();
    if (field_.clear) field_.clear();
    linkedApp_.reset();
    if (pending_) {
        // The completer is moved out and pending_ emptied first, so code that resumes on
        // completion and opens the window again does not have its new completer erased.
        auto completer = std::move(*pending_);
        pending_.reset();
        completer.complete();
    }
    notifyListeners();
}

void QuickCommandContentController::onShow(ShowQuickCommandEvent event) {
    openedUsingShortcut_ = event.openedUsingShortcut;
    // A second opening fails the first one's wait and takes its place. Text, labels and assignee
    // entered so far are kept, since only close() clears them.
    if (pending_ && !pending_->isCompleted()) {
        pending_->completeError(std::make_exception_ptr(kit::Exception(replacedOpeningMessage())));
    }
    pending_ = event.completer;
    if (field_.focusWithCaret) field_.focusWithCaret();
    // Assigned even when empty, so the app of an earlier opening is not carried over.
    linkedApp_ = event.foregroundApp;
    if (linkedApp_ && host_.addBreadcrumb) host_.addBreadcrumb(QStringLiteral("quick command triggered while using ") + linkedApp_->bundleId);
    notifyListeners();
}

void QuickCommandContentController::onHide() { close(); }

}  // namespace quillane
