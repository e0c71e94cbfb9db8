#pragma once

#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/textfields/token_types.h"
#include "ui/zyn_utils/change_notifier.h"

#include <memory>
#include <optional>

namespace quillane {

// Due-date recognition in one-line title fields: after every insertion it looks at the 50
// characters before the caret, marks the expression that ends there (only whitespace after it)
// as composing and offers its due date; every caret move and deletion ends the offer. Declined
// text is marked and not offered again until the user edits inside it. One per field.
class DueDateZynTextFieldPlugin : public TokenizingZynTextFieldPlugin {
public:
    static constexpr int kWindow = 50;

    explicit DueDateZynTextFieldPlugin(DueDateMatchFinder finder);
    // The fields of one window can share a finder (it holds no state of a text).
    explicit DueDateZynTextFieldPlugin(std::shared_ptr<const DueDateMatchFinder> finder);

    // The due date offered now; its notifier tells of every change.
    std::optional<DueDate> composingDueDate() const;
    zyn::ChangeNotifier& composingDueDateNotifier();
    const DueDateMatchFinder& finder() const { return *finder_; }

    void onInsertAtCaret(TokenizingAttributedTextEditingController& controller, const QString& text,
                         const kit::editor::TextSelection& before) override;
    void onDelete(TokenizingAttributedTextEditingController& controller, kit::editor::TextRange range) override;
    void removeDueDateComposingAttributions(TokenizingAttributedTextEditingController& controller) override;

    // Declines the offer: its text is marked as declined.
    void cancelDueDateComposing(TokenizingAttributedTextEditingController& controller);
    // Accepting: the offered characters leave the text, the caret stays where they began.
    void removeComposingText(TokenizingAttributedTextEditingController& controller);

private:
    void setComposingDueDate(std::optional<DueDate> value);

    // A list holds a plugin per row: the offer and the notifier are made when first needed.
    std::shared_ptr<const DueDateMatchFinder> finder_;
    std::unique_ptr<DueDate> composingDueDate_;
    std::unique_ptr<zyn::ChangeNotifier> notifier_;
};

}  // namespace quillane
