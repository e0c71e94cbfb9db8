/*
 * Keeps one composing token and any number of stable tokens in step with the text, the selection
 * and the caret. Tokens live in the text as attribution spans and are found by scanning it;
 * active_ remembers the composing one, so that its start, changes and end can be reported. An
 * overriding edit lets the base class act first, then finds the composing token again, and text
 * changes also remove damaged stable tokens. Transactions nest and hold notifications back until
 * the outermost one ends. Span ranges include their last character, while deletions take an
 * exclusive end, hence the many "+ 1".
 */
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"

#include "kit/async/exception.h"
#include "kit/editor/model/text_boundaries.h"

#include <algorithm>

namespace quillane {

using kit::editor::AttributedText;
using kit::editor::AttributedTextEditingController;
using kit::editor::AttributionSet;
using kit::editor::MovementModifier;
using kit::editor::SpanRange;
using kit::editor::TextAffinity;
using kit::editor::TextLayout;
using kit::editor::TextRange;
using kit::editor::TextSelection;

namespace {

// Closes a transaction with a notification on every way out of the scope.
class Transaction {
public:
    explicit Transaction(TokenizingAttributedTextEditingController& controller) : controller_(controller) {
        controller_.startTransaction();
    }
    ~Transaction() { controller_.endTransaction(notify_); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // For early exits that changed nothing. It counts only when this is the outermost transaction,
    // since an inner one notifies nobody anyway.
    void withoutNotification() { notify_ = false; }

private:
    TokenizingAttributedTextEditingController& controller_;
    bool notify_ = true;
};

// Tabs and punctuation do not separate: a trigger after them starts no token, and word movement
// runs over them.
bool separatesWords(QChar c) { return c == u' ' || c == u'\n'; }

}  // namespace

TokenizingAttributedTextEditingController::TokenizingAttributedTextEditingController(
    QStringList triggers, std::vector<TokenizingZynTextFieldPlugin*> plugins, AttributedText text,
    TokenListener* tokenListener)
    : AttributedTextEditingController(std::move(text)), tokenListener_(tokenListener) {
    // The first kInlineTriggers triggers go into a fixed array and the rest into More, which is
    // allocated only when needed. Plugins are split likewise, with one held directly.
    for (const QString& trigger : triggers) {
        // QString counts UTF-16 units, so an emoji stored as a surrogate pair has size 2 and is
        // refused as well.
        if (trigger.size() != 1)
            throw kit::ArgumentError(trigger, QStringLiteral("triggers"),
                                     QStringLiteral("Triggers must be exactly 1 character - '%1'").arg(trigger));
        if (triggerCount_ < kInlineTriggers) {
            triggers_[triggerCount_++] = trigger.at(0).unicode();
        } else {
            more().triggers.append(trigger.at(0));
        }
    }
    for (TokenizingZynTextFieldPlugin* plugin : plugins) {
        if (!plugin_) {
            plugin_ = plugin;
        } else {
            more().plugins.push_back(plugin);
        }
    }
}

// Creates the overflow store on first use. Readers test more_ themselves, so a lookup allocates
// nothing.
TokenizingAttributedTextEditingController::More& TokenizingAttributedTextEditingController::more() {
    if (!more_) more_ = std::make_unique<More>();
    return *more_;
}

TokenizingAttributedTextEditingController::~TokenizingAttributedTextEditingController() = default;

QStringList TokenizingAttributedTextEditingController::triggers() const {
    QStringList all;
    for (int i = 0; i < triggerCount_; ++i) all.append(QString(QChar(triggers_[std::size_t(i)])));
    if (more_)
        for (QChar c : more_->triggers) all.append(QString(c));
    return all;
}

std::vector<TokenizingZynTextFieldPlugin*> TokenizingAttributedTextEditingController::plugins() const {
    std::vector<TokenizingZynTextFieldPlugin*> all;
    if (plugin_) all.push_back(plugin_);
    if (more_) all.insert(all.end(), more_->plugins.begin(), more_->plugins.end());
    return all;
}

// Returns a copy, which stays valid when the token is changed or cleared later.
std::optional<ComposingToken> TokenizingAttributedTextEditingController::activeComposingToken() const {
    if (!active_) return std::nullopt;
    return *active_;
}

bool TokenizingAttributedTextEditingController::isTrigger(QChar c) const {
    for (int i = 0; i < triggerCount_; ++i)
        if (triggers_[std::size_t(i)] == c.unicode()) return true;
    return more_ && more_->triggers.contains(c);
}

int TokenizingAttributedTextEditingController::startTransaction() { return ++depth_; }

// Going from depth 2 to 1 is silent whatever notify says; going from 1 to 0 notifies if asked.
// Every start therefore needs its end, or listeners stay unnotified.
void TokenizingAttributedTextEditingController::endTransaction(bool notify) {
    --depth_;
    if (depth_ <= 0 && notify) notifyListeners();
}

// Swallows notifications raised while a transaction is open; endTransaction sends one in their
// place.
void TokenizingAttributedTextEditingController::notifyListeners() {
    if (depth_ <= 0) AttributedTextEditingController::notifyListeners();
}

std::optional<ComposingToken> TokenizingAttributedTextEditingController::findComposingToken() const {
    const AttributedText& t = text();
    for (const auto& span : t.spans()) {
        auto attribution = std::dynamic_pointer_cast<const ComposingTokenAttribution>(span.attribution);
        if (!attribution) continue;
        // The value leaves the trigger out: for "@Ann" at [0, 3] it is mid(1, 3), "Ann".
        return ComposingToken{attribution, SpanRange{span.start, span.end},
                              t.text().mid(span.start + 1, span.end - span.start)};
    }
    return std::nullopt;
}

std::vector<StableToken> TokenizingAttributedTextEditingController::findStableTokens() const {
    std::vector<StableToken> tokens;
    const AttributedText& t = text();
    for (const auto& span : t.spans()) {
        auto attribution = std::dynamic_pointer_cast<const QuillaneStableTokenAttribution>(span.attribution);
        if (!attribution) continue;
        // Here the trigger is kept and the end is inclusive, so [0, 3] gives 4 characters,
        // comparable with the attribution's token.
        tokens.push_back({attribution, SpanRange{span.start, span.end}, t.text().mid(span.start, span.end - span.start + 1)});
    }
    // Sorted by position, because deletePartialStableTokens walks the list from the back.
    std::sort(tokens.begin(), tokens.end(), [](const StableToken& a, const StableToken& b) { return a.range.start < b.range.start; });
    return tokens;
}

// A token at [3, 6] is found for offsets 3 to 6 but not for 7, the caret position right after it.
// To find a token that ends at the caret, callers pass the caret minus one.
std::optional<StableToken> TokenizingAttributedTextEditingController::stableTokenAt(int offset) const {
    for (const StableToken& token : findStableTokens()) {
        if (token.range.start <= offset && offset <= token.range.end) return token;
    }
    return std::nullopt;
}

// Ends the token but keeps its characters: only the attribution goes. Does nothing without an
// active token, so it may be called repeatedly.
void TokenizingAttributedTextEditingController::clearComposingToken(ComposingTokenCancelReason reason) {
    if (!active_) return;
    Transaction transaction(*this);
    // Forgotten first: a listener that calls back finds no token.
    const std::unique_ptr<ComposingToken> ended = std::move(active_);
    // Refers to ended, which keeps the token alive through the listener call below.
    const ComposingToken& token = *ended;
    AttributedText stripped = text();
    stripped.removeAllAttributions(*token.attribution);
    // The base method is called because this class's setText would look for the composing token
    // again and come back here.
    AttributedTextEditingController::setText(stripped);
    // The attribution is also taken off what is typed next, or the following character would carry
    // the ended token on.
    AttributedTextEditingController::removeComposingAttributions(AttributionSet{token.attribution});
    if (tokenListener_)
        tokenListener_->onComposingTokenCancelled(token.attribution, token.attribution->trigger(), token.range.start, reason);
}

void TokenizingAttributedTextEditingController::setActiveComposingToken(const ComposingToken& token) {
    // An unchanged token is not reported again, which spares the listener a second search for the
    // same value.
    if (active_ && *active_ == token) return;
    const bool wasActive = active_ != nullptr;
    if (active_)
        *active_ = token;
    else
        active_ = std::make_unique<ComposingToken>(token);
    // A new token has to be marked in the text first. A changed one was found by its span, so only
    // the attribution for the next typed character is renewed. The listener comes last in both
    // branches, as it may clear the token.
    if (!wasActive) {
        AttributedTextEditingController::addTextAttributions(AttributionSet{token.attribution}, token.range);
        AttributedTextEditingController::addComposingAttributions(AttributionSet{token.attribution});
        if (tokenListener_)
            tokenListener_->onComposingTokenStarted(token.attribution, token.attribution->trigger(), token.value, token.range.start);
    } else {
        AttributedTextEditingController::addComposingAttributions(AttributionSet{token.attribution});
        if (tokenListener_)
            tokenListener_->onComposingTokenChanged(token.attribution, token.attribution->trigger(), token.range.start, token.value);
    }
}

// Needs a non-empty insertion, which insertAtCaret ensures, since the first inserted character is
// read below. Only that character decides whether a token starts or a bare trigger is given up.
void TokenizingAttributedTextEditingController::updateComposingTokenAfterTextInsertion(const QString& inserted,
                                                                                       const TextSelection& before,
                                                                                       const QString& previousText) {
    const QString& t = text().text();
    // Where the inserted text begins: the start of the replaced selection, or the end when there
    // was none.
    const int o = before.isValid() ? before.start() : int(previousText.size());
    const bool afterTrigger = o > 0 && o <= t.size() && isTrigger(t[o - 1]);
    // Typing a space after "@" gives o = 1 with "@" before it and a space at it, so the token
    // ends; a second trigger ends it in the same way.
    if (o < t.size() && afterTrigger && (isTrigger(t[o]) || t[o] == u' ')) {
        clearComposingToken(ComposingTokenCancelReason::contentMeaningChanged);
        return;
    }
    // The start of the text counts as a word start. In "mail@" the character before the trigger is
    // "l", so no token begins.
    const bool precededBySpace = o <= 0 || (o <= previousText.size() && separatesWords(previousText[o - 1]));
    if (isTrigger(inserted[0]) && precededBySpace) {
        // The previous token is ended first; otherwise setActiveComposingToken would take the new
        // one for a change and leave its text unmarked.
        clearComposingToken(ComposingTokenCancelReason::contentMeaningChanged);
        auto attribution = std::make_shared<const ComposingTokenAttribution>(QString(inserted[0]));
        // Pasting "@Ann" at offset 5 gives the range [5, 8] and the value "Ann".
        setActiveComposingToken(ComposingToken{attribution, SpanRange{o, o + int(inserted.size()) - 1}, inserted.mid(1)});
        return;
    }
    // Any other insertion either grew the marked span, which is reported as a change, or left no
    // span, which ends the token.
    if (const auto found = findComposingToken()) {
        setActiveComposingToken(*found);
    } else {
        clearComposingToken(ComposingTokenCancelReason::contentMeaningChanged);
    }
}

// Serves both whole-text changes and deletions, so a token that has vanished is reported as
// deletion in either case.
void TokenizingAttributedTextEditingController::updateComposingTokenAfterTextChange() {
    if (const auto found = findComposingToken()) {
        setActiveComposingToken(*found);
    } else {
        clearComposingToken(ComposingTokenCancelReason::deletion);
    }
}

// Removes each stable token whose text no longer equals its attribution's token: with "Smith"
// deleted from "@Anna Smith", the remaining "@Anna " goes too. One token is removed per pass and
// the text scanned again, because a deletion shifts later offsets and a listener may edit the text
// meanwhile.
void TokenizingAttributedTextEditingController::deletePartialStableTokens() {
    for (;;) {
        const std::vector<StableToken> tokens = findStableTokens();
        auto damaged = std::find_if(tokens.rbegin(), tokens.rend(),
                                    [](const StableToken& token) { return token.text != token.attribution->token(); });
        if (damaged == tokens.rend()) return;
        Transaction transaction(*this);
        // Removed as a deletion, so that a caret after the token keeps its place in the text.
        AttributedTextEditingController::deleteText(damaged->range.start, damaged->range.end + 1);
        updateComposingTokenAfterTextChange();
    }
}

// Keeps text typed beside a stable token from joining it. A joined character would make the span
// differ from its token, and the whole token would then be deleted as damaged.
void TokenizingAttributedTextEditingController::removeStableTokenAttributionsFromComposer() {
    const AttributionSet stable = composingAttributions().filtered(
        [](const kit::editor::Attribution& a) { return dynamic_cast<const StableTokenAttribution*>(&a) != nullptr; });
    if (!stable.isEmpty()) AttributedTextEditingController::removeComposingAttributions(stable);
}

void TokenizingAttributedTextEditingController::setText(const AttributedText& newText) {
    Transaction transaction(*this);
    AttributedTextEditingController::setText(newText);
    updateComposingTokenAfterTextChange();
    deletePartialStableTokens();
}

void TokenizingAttributedTextEditingController::setSelection(const TextSelection& newSelection) {
    // Besides saving work, this stops a listener or plugin that sets the same selection again from
    // looping.
    if (newSelection == selection()) return;
    Transaction transaction(*this);
    AttributedTextEditingController::setSelection(newSelection);
    const TextSelection& current = selection();
    if (const auto token = findComposingToken()) {
        const int b = current.baseOffset;
        // For a token at [0, 3] the caret may stand at 1 to 4. Position 0, before the trigger,
        // ends it, and so does anything past 4.
        if (!(token->range.start < b && b <= token->range.end + 1))
            clearComposingToken(ComposingTokenCancelReason::caretMovement);
    }
    const int e = current.extentOffset;
    // The caret may not rest inside a stable token. With "@Anna Smith" at [0, 10] the middle is 5,
    // so offset 5 goes to 0 and offset 6 to 11. Both edges lie outside the token, so the nested
    // call does not snap back into it. A selection whose extent falls inside is collapsed.
    if (const auto token = stableTokenAt(e); token && e != token->range.start) {
        const double middle = (token->range.start + token->range.end) / 2.0;
        setSelection(TextSelection::collapsed(e > middle ? token->range.end + 1 : token->range.start));
    }
    removeStableTokenAttributionsFromComposer();
    forEachPlugin([this](TokenizingZynTextFieldPlugin& plugin) { plugin.removeDueDateComposingAttributions(*this); });
}

void TokenizingAttributedTextEditingController::insertAtCaret(const QString& inserted,
                                                              std::optional<TextRange> newComposingRegion) {
    if (inserted.isEmpty()) return;
    Transaction transaction(*this);
    // Text and selection are saved before the base call changes both; the trigger check needs the
    // character that stood before the caret.
    const QString previousText = text().text();
    const TextSelection before = selection();
    AttributedTextEditingController::insertAtCaret(inserted, newComposingRegion);
    updateComposingTokenAfterTextInsertion(inserted, before, previousText);
    forEachPlugin([&](TokenizingZynTextFieldPlugin& plugin) { plugin.onInsertAtCaret(*this, inserted, before); });
}

// Opens no transaction itself; deleteCharacter and deleteComposingToken wrap it in theirs to
// notify once. Plugins get the range that was asked for, in offsets of the text before the
// deletion, even if a damaged token took more with it.
void TokenizingAttributedTextEditingController::deleteText(int from, int to, std::optional<TextSelection> newSelection,
                                                           std::optional<TextRange> newComposingRegion) {
    AttributedTextEditingController::deleteText(from, to, newSelection, newComposingRegion);
    updateComposingTokenAfterTextChange();
    // A deletion that cut into a stable token (a word deleted at its end) leaves no half token.
    deletePartialStableTokens();
    forEachPlugin([&](TokenizingZynTextFieldPlugin& plugin) { plugin.onDelete(*this, TextRange{from, to}); });
}

// Deletes the selection if there is one, otherwise a whole stable token next to the caret,
// otherwise one grapheme. Where there is nothing to delete the transaction ends silently.
void TokenizingAttributedTextEditingController::deleteCharacter(TextAffinity affinity) {
    Transaction transaction(*this);
    const TextSelection current = selection();
    if (!current.isValid()) {
        transaction.withoutNotification();
        return;
    }
    if (!current.isCollapsed()) {
        deleteText(current.start(), current.end(), TextSelection::collapsed(current.start()));
        return;
    }
    const int e = current.extentOffset;
    const QString& plain = text().text();
    if (affinity == TextAffinity::upstream) {
        if (e < 1) {
            transaction.withoutNotification();
            return;
        }
        // With a token at [3, 6] and the caret at 7, offset 6 lies in the token, so 3 up to 7 is
        // removed and the caret goes to 3.
        if (const auto token = stableTokenAt(e - 1)) {
            setText(text().removeRegion(token->range.start, token->range.end + 1));
            setSelection(TextSelection::collapsed(token->range.start));
            return;
        }
        // Steps by grapheme, so an emoji or a letter with combining marks goes as a whole and no
        // half of a surrogate pair is left.
        deleteText(kit::editor::previousGraphemeBoundary(plain, e), e);
    } else {
        if (e >= text().length()) {
            transaction.withoutNotification();
            return;
        }
        // Deleting forward looks at the caret's own offset, so a caret right before a token
        // removes all of it.
        if (const auto token = stableTokenAt(e)) {
            setText(text().removeRegion(token->range.start, token->range.end + 1));
            setSelection(TextSelection::collapsed(token->range.start));
            return;
        }
        deleteText(e, kit::editor::nextGraphemeBoundary(plain, e));
    }
}

// Swaps the composing token for a stable one at the same place. Does nothing without an active
// token or an attribution.
void TokenizingAttributedTextEditingController::submitComposingToken(const QuillaneStableTokenAttributionPtr& attribution) {
    if (!active_ || !attribution) return;
    Transaction transaction(*this);
    // A copy, because clearComposingToken gives up active_ while the range is still needed below.
    const ComposingToken token = *active_;
    // Measured before the text changes. With "@an" at [3, 5] and the caret at 6 this is true, and
    // after "@Anna" is inserted the caret goes to 3 + 5 = 8.
    const bool caretBeyond = selection().extentOffset > token.range.end;
    // Cleared before the text is removed, so that the listener hears replaceWithStable and not
    // deletion.
    clearComposingToken(ComposingTokenCancelReason::replaceWithStable);
    const AttributedText without = text().removeRegion(token.range.start, token.range.end + 1);
    setText(without);
    const QString& tokenText = attribution->token();
    // The attribution covers the whole inserted text, so the check for damaged tokens in setText
    // finds it intact.
    setText(without.insert(token.range.start,
                           AttributedText(tokenText, {{attribution, 0, int(tokenText.size()) - 1}})));
    if (caretBeyond) setSelection(TextSelection::collapsed(token.range.start + int(tokenText.size())));
    if (tokenListener_) tokenListener_->onComposingTokenSubmitted();
}

void TokenizingAttributedTextEditingController::deleteComposingToken() {
    if (!active_) return;
    Transaction transaction(*this);
    // Removes the trigger along with the text. deleteText then finds no composing span and ends
    // the token, so the listener is told of a deletion.
    deleteText(active_->range.start, active_->range.end + 1);
}

// Moves the caret over a stable token in one step: with one at [3, 6], downstream from 3 goes to 7
// and upstream from 7 to 3. False means that nothing moved and the caller may do its ordinary
// move.
bool TokenizingAttributedTextEditingController::jumpToken(TextAffinity affinity, bool expandSelection) {
    const TextSelection current = selection();
    if (!current.isValid()) return false;
    if (!current.isCollapsed() && !expandSelection) return false;
    const int e = current.extentOffset;
    int extent;
    if (affinity == TextAffinity::downstream && e < text().length()) {
        const auto token = stableTokenAt(e);
        if (!token) return false;
        extent = token->range.end + 1;
    } else if (affinity == TextAffinity::upstream && e >= 1) {
        const auto token = stableTokenAt(e - 1);
        if (!token) return false;
        extent = token->range.start;
    } else {
        return false;
    }
    // While expanding, the base stays and only the extent jumps; otherwise both ends land on the
    // same offset.
    const int base = !current.isCollapsed() || expandSelection ? current.baseOffset : extent;
    setSelection(TextSelection{base, extent, current.affinity});
    return true;
}

void TokenizingAttributedTextEditingController::moveCaretHorizontally(bool expandSelection, bool moveLeft,
                                                                      std::optional<MovementModifier> movementModifier,
                                                                      const TextLayout& textLayout) {
    const TextSelection current = selection();
    if (!current.isValid()) return;
    // Plain arrow movement is left to the base class. Only word and line jumps are worked out
    // here, and another modifier throws.
    if (!movementModifier) {
        AttributedTextEditingController::moveCaretHorizontally(expandSelection, moveLeft, movementModifier, textLayout);
        return;
    }
    if (*movementModifier != MovementModifier::word && *movementModifier != MovementModifier::line)
        throw kit::ArgumentError(kit::editor::movementModifierName(*movementModifier), QStringLiteral("movementModifier"),
                                 QStringLiteral("Invalid movement modifier: %1").arg(kit::editor::movementModifierName(*movementModifier)));
    const QString& plain = text().text();
    const int n = int(plain.size());
    const int e = current.extentOffset;
    // False for an expanded selection that is not being extended: the caret then just collapses to
    // the selection's edge in the direction of the move.
    const bool computed = current.isCollapsed() || expandSelection;
    int target;
    if (moveLeft) {
        if (current.isCollapsed() && e == 0) return;
        target = current.start();
        // A word jump first steps back one grapheme, which passes a separator at the caret, then
        // walks to the start of the word: in "one two" it goes from 7 to 4.
        if (computed) {
            if (*movementModifier == MovementModifier::line) {
                target = textLayout.getPositionAtStartOfLine(e);
            } else {
                // Kept inside the text: an expanded selection may end at its start.
                target = std::max(0, kit::editor::previousGraphemeBoundary(plain, e));
                while (target > 0 && !separatesWords(plain[target - 1])) --target;
            }
        }
        // Clamped before the token lookup. A target inside a stable token then moves on to its
        // start, the far edge in this direction.
        target = std::clamp(target, 0, n);
        if (const auto token = stableTokenAt(target)) target = token->range.start;
    } else {
        if (current.isCollapsed() && e == n) return;
        target = current.end();
        if (computed) {
            if (*movementModifier == MovementModifier::line) {
                target = textLayout.getPositionAtEndOfLine(e);
                // An end that is neither the text's end nor a newline is a soft wrap, where the
                // same offset also starts the next line. One step back keeps the caret on this
                // line.
                if (target < n && plain[target] != u'\n') target -= 1;
            } else {
                // The counterpart to the right: in "one two" it goes from 0 to 3, and from 3 over
                // the space to 7.
                target = std::min(n, kit::editor::nextGraphemeBoundary(plain, std::min(e, n)));
                while (target < n && !separatesWords(plain[target])) ++target;
            }
        }
        target = std::clamp(target, 0, n);
        if (const auto token = stableTokenAt(target)) target = token->range.end + 1;
    }
    setSelection(TextSelection{expandSelection ? current.baseOffset : target, target, current.affinity});
}

void TokenizingAttributedTextEditingController::moveCaretVertically(bool expandSelection, bool moveUp,
                                                                    const TextLayout& textLayout) {
    const TextSelection current = selection();
    if (!current.isValid()) return;
    const int e = current.extentOffset;
    // With no line above, the caret goes to the start of the text, and with none below, to its
    // end.
    int target = moveUp ? textLayout.getPositionOneLineUp(e).value_or(0)
                        : textLayout.getPositionOneLineDown(e).value_or(text().length());
    // Leaves the token in the direction of the move. Left to setSelection, the nearer edge would
    // win and could send the caret back.
    if (const auto token = stableTokenAt(target)) target = moveUp ? token->range.start : token->range.end + 1;
    setSelection(TextSelection{expandSelection ? current.baseOffset : target, target, current.affinity});
}

void TokenizingAttributedTextEditingController::dispose() {
    // Dropped before the base class is disposed of, so nothing that happens there reaches the
    // listener.
    tokenListener_ = nullptr;
    AttributedTextEditingController::dispose();
}

}  // namespace quillane
