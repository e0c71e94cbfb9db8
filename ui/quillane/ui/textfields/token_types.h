#pragma once

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_range.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class TokenizingAttributedTextEditingController;

enum class TokenType { user, label };

QString tokenTypeName(TokenType type);

// Why a composing token ended.
enum class ComposingTokenCancelReason { contentMeaningChanged, deletion, caretMovement, clientRequest, replaceWithStable };

QString cancelReasonName(ComposingTokenCancelReason reason);

// Marks what the user types right after a trigger ("@" or "#"). All composing attributions of one
// trigger are equal and merge, so the characters typed with one extend a single span.
class ComposingTokenAttribution : public kit::editor::Attribution {
public:
    explicit ComposingTokenAttribution(QString trigger) : trigger_(std::move(trigger)) {}
    static constexpr const char* kId = "ComposingToken";
    QString id() const override { return QString::fromLatin1(kId); }
    const QString& trigger() const { return trigger_; }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    bool canMergeWith(const kit::editor::Attribution& other) const override { return equals(other); }
    QString describe() const override;

private:
    QString trigger_;
};

// A committed token: `token` is the whole text it occupies, trigger included ("@Anna Smith").
class StableTokenAttribution : public kit::editor::Attribution {
public:
    explicit StableTokenAttribution(QString token) : token_(std::move(token)) {}
    static constexpr const char* kId = "StableTokenAttribution";
    QString id() const override { return QString::fromLatin1(kId); }
    const QString& token() const { return token_; }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    QString token_;
};

// The app's stable token: a person or a label. Only spans of this attribution count as stable
// tokens for the caret, deletion and damage rules of the controller.
class QuillaneStableTokenAttribution : public StableTokenAttribution {
public:
    QuillaneStableTokenAttribution(QString token, TokenType type) : StableTokenAttribution(std::move(token)), type_(type) {}
    TokenType type() const { return type_; }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    TokenType type_;
};

using ComposingTokenAttributionPtr = std::shared_ptr<const ComposingTokenAttribution>;
using QuillaneStableTokenAttributionPtr = std::shared_ptr<const QuillaneStableTokenAttribution>;

// The active composing token: the trigger's offset to its last character (inclusive), and the
// text after the trigger.
struct ComposingToken {
    ComposingTokenAttributionPtr attribution;
    kit::editor::SpanRange range;
    QString value;

    bool operator==(const ComposingToken& other) const;
    QString describe() const;
};

// A stable token found in the text.
struct StableToken {
    QuillaneStableTokenAttributionPtr attribution;
    kit::editor::SpanRange range;
    QString text;

    bool operator==(const StableToken& other) const;
    QString describe() const;
};

struct ComposingTokenChangeDetails {
    ComposingTokenAttributionPtr attribution;
    QString trigger;
    int start = 0;
    QString value;

    bool operator==(const ComposingTokenChangeDetails& other) const;
    QString describe() const;
};

struct ComposingTokenEndDetails {
    ComposingTokenAttributionPtr attribution;
    QString trigger;
    int start = 0;
    ComposingTokenCancelReason reason = ComposingTokenCancelReason::clientRequest;

    bool operator==(const ComposingTokenEndDetails& other) const;
    QString describe() const;
};

// Told of a composing token's life by the controller, from inside its transactions; a listener
// may call back into the controller.
class TokenListener {
public:
    virtual ~TokenListener() = default;
    virtual void onComposingTokenStarted(const ComposingTokenAttributionPtr& attribution, const QString& trigger,
                                         const QString& value, int start) = 0;
    virtual void onComposingTokenChanged(const ComposingTokenAttributionPtr& attribution, const QString& trigger,
                                         int start, const QString& value) = 0;
    virtual void onComposingTokenCancelled(const ComposingTokenAttributionPtr& attribution, const QString& trigger,
                                           int start, ComposingTokenCancelReason reason) = 0;
    virtual void onComposingTokenSubmitted() {}
};

// A listener of three callbacks, each given the details record.
class TokenListenerCallbacks : public TokenListener {
public:
    std::function<void(const ComposingTokenChangeDetails&)> started;
    std::function<void(const ComposingTokenChangeDetails&)> changed;
    std::function<void(const ComposingTokenEndDetails&)> cancelled;

    void onComposingTokenStarted(const ComposingTokenAttributionPtr& attribution, const QString& trigger,
                                 const QString& value, int start) override;
    void onComposingTokenChanged(const ComposingTokenAttributionPtr& attribution, const QString& trigger, int start,
                                 const QString& value) override;
    void onComposingTokenCancelled(const ComposingTokenAttributionPtr& attribution, const QString& trigger, int start,
                                   ComposingTokenCancelReason reason) override;
};

// Told of every insertion at the caret, every deletion and every selection change of a
// tokenizing controller (the due-date recognition of title fields is the one).
class TokenizingZynTextFieldPlugin {
public:
    virtual ~TokenizingZynTextFieldPlugin() = default;
    // After a non-empty insertion, once the composing token is updated; `before` is the
    // selection as it was before the insertion.
    virtual void onInsertAtCaret(TokenizingAttributedTextEditingController& controller, const QString& text,
                                 const kit::editor::TextSelection& before) = 0;
    // After a deletion of [range.start, range.end).
    virtual void onDelete(TokenizingAttributedTextEditingController& controller, kit::editor::TextRange range) = 0;
    // After every selection change.
    virtual void removeDueDateComposingAttributions(TokenizingAttributedTextEditingController& controller) = 0;
};

}  // namespace quillane
