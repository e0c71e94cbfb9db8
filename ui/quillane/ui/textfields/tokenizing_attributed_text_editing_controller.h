#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/quillane/ui/textfields/token_types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The controller of the app's one-paragraph inputs (task titles, the chat input): the toolkit's
// controller with composing tokens (what is typed after a trigger, told to the token listener
// while it starts, changes and ends) and stable tokens (committed ones, which the caret, the
// arrow keys and deletion treat as one unit, and which vanish whole once an edit damages them).
// Its own changes run in transactions, so that its listeners hear of a user action once.
// It owns neither its listener nor its plugins.
class TokenizingAttributedTextEditingController : public kit::editor::AttributedTextEditingController {
public:
    // Every trigger is one character; another fails with "Triggers must be exactly 1 character -
    // '<trigger>'".
    explicit TokenizingAttributedTextEditingController(QStringList triggers,
                                                       std::vector<TokenizingZynTextFieldPlugin*> plugins = {},
                                                       kit::editor::AttributedText text = {},
                                                       TokenListener* tokenListener = nullptr);
    ~TokenizingAttributedTextEditingController() override;

    QStringList triggers() const;
    std::vector<TokenizingZynTextFieldPlugin*> plugins() const;
    TokenListener* tokenListener() const { return tokenListener_; }
    void setTokenListener(TokenListener* listener) { tokenListener_ = listener; }
    std::optional<ComposingToken> activeComposingToken() const;

    // Returns the new depth.
    int startTransaction();
    void endTransaction(bool notify = false);
    int transactionDepth() const { return depth_; }
    // Reaches the listeners only outside transactions.
    void notifyListeners() override;

    // The first composing span of the text, read from the text.
    std::optional<ComposingToken> findComposingToken() const;
    // The stable-token spans of the text, in text order.
    std::vector<StableToken> findStableTokens() const;
    void clearComposingToken(ComposingTokenCancelReason reason);
    // Replaces the active composing token by `attribution`'s token text.
    void submitComposingToken(const QuillaneStableTokenAttributionPtr& attribution);
    void deleteComposingToken();
    // Moves the caret over the whole stable token beside it; whether it did.
    bool jumpToken(kit::editor::TextAffinity affinity, bool expandSelection);

    void setText(const kit::editor::AttributedText& text) override;
    void setSelection(const kit::editor::TextSelection& selection) override;
    void insertAtCaret(const QString& text, std::optional<kit::editor::TextRange> newComposingRegion = {}) override;
    void deleteText(int from, int to, std::optional<kit::editor::TextSelection> newSelection = {},
                    std::optional<kit::editor::TextRange> newComposingRegion = {}) override;
    void deleteCharacter(kit::editor::TextAffinity affinity) override;
    // Words end at " " and "\n" only; "paragraph" fails with "Invalid movement modifier: paragraph".
    void moveCaretHorizontally(bool expandSelection, bool moveLeft,
                               std::optional<kit::editor::MovementModifier> movementModifier,
                               const kit::editor::TextLayout& textLayout) override;
    void moveCaretVertically(bool expandSelection, bool moveUp, const kit::editor::TextLayout& textLayout) override;
    void dispose() override;

private:
    bool isTrigger(QChar c) const;
    void updateComposingTokenAfterTextInsertion(const QString& inserted, const kit::editor::TextSelection& before,
                                                const QString& previousText);
    void updateComposingTokenAfterTextChange();
    void setActiveComposingToken(const ComposingToken& token);
    void deletePartialStableTokens();
    // The stable token whose span covers `offset`, if any.
    std::optional<StableToken> stableTokenAt(int offset) const;
    void removeStableTokenAttributionsFromComposer();

    template <typename Call>
    void forEachPlugin(Call call) {
        if (plugin_) call(*plugin_);
        if (more_)
            for (TokenizingZynTextFieldPlugin* plugin : more_->plugins) call(*plugin);
    }

    // Triggers and plugins beyond the ones kept inline.
    struct More {
        QString triggers;
        std::vector<TokenizingZynTextFieldPlugin*> plugins;
    };
    More& more();

    // A field lives as long as its row, and a long list holds many: what is set once is kept
    // inline (the hosts' one or two triggers, their one plugin) and what only a composing token
    // needs is made while it exists.
    static constexpr int kInlineTriggers = 2;
    TokenListener* tokenListener_;
    std::unique_ptr<ComposingToken> active_;
    TokenizingZynTextFieldPlugin* plugin_ = nullptr;
    std::unique_ptr<More> more_;
    std::array<char16_t, kInlineTriggers> triggers_{};
    std::uint8_t triggerCount_ = 0;
    // Transactions nest a few levels deep at most (a user action, the popover's submission).
    std::int16_t depth_ = 0;
};

}  // namespace quillane
