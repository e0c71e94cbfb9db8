#pragma once

#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace quillane {

// The search popover of a tokenizing field's host: "@" searches people and "#" labels while the
// user goes on typing, and a choice submits the item (kept in the text as a stable token, or its
// typed text removed). It is the controller's token listener. Keys reach it through the host's
// enclosing handler (handlePopoverKeyboardInteraction) while the field's blocker() holds them
// back from the field. Only the latest search of a token is applied: an answer that comes after
// a newer query was asked is dropped.
class TokenSearchPopover final : public QObject, public TokenListener {
    Q_OBJECT
public:
    struct Host {
        QWidget* anchor = nullptr;  // the field the popover shows under
        TokenizingAttributedTextEditingController* controller = nullptr;
        std::function<QCoro::Task<std::vector<User>>(QString query)> searchUsers;
        std::function<QCoro::Task<std::vector<QString>>(QString query)> searchLabels;
        std::function<void(const User&)> onUserSubmitted;
        std::function<void(const QString&)> onLabelSubmitted;
        // Chosen items stay in the text as stable tokens (the chat input); else their typed text goes.
        bool keepChosenItems = false;
    };

    explicit TokenSearchPopover(Host host, QObject* parent = nullptr);
    ~TokenSearchPopover() override;

    void setAnchor(QWidget* anchor) { host_.anchor = anchor; }
    bool isSearching() const { return searching_; }
    std::optional<TokenType> tokenType() const { return type_; }
    const std::vector<zyn::PopoverItemValue>& items() const { return popupController_.items(); }
    int selectedIndex() const { return popupController_.selectedItemIndex(); }
    const QString& searchTerm() const { return popupController_.searchTerm(); }
    // The popup while a search is open.
    zyn::SelectionPopover* popover() const { return popup_ && popup_->isShown() ? popup_->popover() : nullptr; }

    void onComposingTokenStarted(const ComposingTokenAttributionPtr& attribution, const QString& trigger,
                                 const QString& value, int start) override;
    void onComposingTokenChanged(const ComposingTokenAttributionPtr& attribution, const QString& trigger, int start,
                                 const QString& value) override;
    void onComposingTokenCancelled(const ComposingTokenAttributionPtr& attribution, const QString& trigger, int start,
                                   ComposingTokenCancelReason reason) override;

    // Up, Down, Enter, Tab and Escape while a search is open; whether it took the key.
    bool handlePopoverKeyboardInteraction(const QKeyEvent& event);
    // The field's handler that holds those keys back while a search is open.
    kit::editor::TextFieldKeyboardHandler blocker();

    void startSearch(TokenType type);
    void cancelSearch();
    void submitSelectedSearchItem();
    void submitSelectedUser(const User& user);
    void submitSelectedLabel(const QString& label);
    // Lets the search of `query` run; its answer applies only while it is the latest.
    QCoro::Task<> loadSearchResultsForUserQuery(QString query);
    QCoro::Task<> loadSearchResultsForLabelQuery(QString query);

private:
    void load(const QString& trigger, const QString& value);
    void submitComposingToken(const QString& value);
    void closeSearchDialog();
    void showPopover();
    void moveSelection(int delta);

    Host host_;
    bool searching_ = false;
    std::optional<TokenType> type_;
    std::vector<User> users_;
    std::vector<QString> labels_;
    SearchPopupController popupController_;
    // Numbers the searches; an answer is applied only when its number is still the latest.
    quint64 searchNumber_ = 0;
    std::unique_ptr<SearchResultsPopup> popup_;
};

}  // namespace quillane
