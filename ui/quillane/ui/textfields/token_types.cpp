/*
 * Gives token attributions and their records equality by content, and packs a listener's arguments
 * into those records. Two attribution objects made separately for the same trigger or token count
 * as one, and each hash is built from the fields its equals compares, so equal objects hash alike.
 * The records compare their attributions through sameAttribution together with their other fields,
 * which lets the controller tell a real change of a token from a repeat.
 */
#include "ui/quillane/ui/textfields/token_types.h"

#include <QHash>

#include <typeinfo>

namespace quillane {

using kit::editor::Attribution;

QString tokenTypeName(TokenType type) {
    return type == TokenType::user ? QStringLiteral("user") : QStringLiteral("label");
}

QString cancelReasonName(ComposingTokenCancelReason reason) {
    // Without a default branch a compiler can warn when a new reason is not named here. The empty
    // result below is reached only by a value outside the enum.
    switch (reason) {
    case ComposingTokenCancelReason::contentMeaningChanged: return QStringLiteral("contentMeaningChanged");
    case ComposingTokenCancelReason::deletion: return QStringLiteral("deletion");
    case ComposingTokenCancelReason::caretMovement: return QStringLiteral("caretMovement");
    case ComposingTokenCancelReason::clientRequest: return QStringLiteral("clientRequest");
    case ComposingTokenCancelReason::replaceWithStable: return QStringLiteral("replaceWithStable");
    }
    return {};
}

// The cast gives null for another kind of attribution, which then counts as unequal. Two objects
// for "@" are equal whatever was typed after them; "@" and "#" are not.
bool ComposingTokenAttribution::equals(const Attribution& other) const {
    const auto* o = dynamic_cast<const ComposingTokenAttribution*>(&other);
    return o && o->trigger_ == trigger_;
}

std::size_t ComposingTokenAttribution::hash() const { return qHash(trigger_); }

QString ComposingTokenAttribution::describe() const {
    return QStringLiteral("ComposingTokenAttribution(trigger: %1)").arg(trigger_);
}

// The exact type is compared so that equality works both ways: a plain stable token never equals a
// derived one, whose own equals refuses the plain one too. It also makes the static_cast valid.
bool StableTokenAttribution::equals(const Attribution& other) const {
    return typeid(other) == typeid(*this) &&
           static_cast<const StableTokenAttribution&>(other).token_ == token_;
}

std::size_t StableTokenAttribution::hash() const { return qHash(token_); }

QString StableTokenAttribution::describe() const { return QStringLiteral("StableTokenAttribution(token: %1)").arg(token_); }

// The same text as a person and as a label gives two different tokens, so the type counts here and
// in the hash.
bool QuillaneStableTokenAttribution::equals(const Attribution& other) const {
    const auto* o = dynamic_cast<const QuillaneStableTokenAttribution*>(&other);
    return o && o->token() == token() && o->type_ == type_;
}

std::size_t QuillaneStableTokenAttribution::hash() const {
    return qHashMulti(0, token(), int(type_));
}

QString QuillaneStableTokenAttribution::describe() const {
    return QStringLiteral("QuillaneStableTokenAttribution(token: %1, type: %2)").arg(token(), tokenTypeName(type_));
}

// setActiveComposingToken uses this to skip repeats. Typing "n" after "@An" moves the range from
// [0, 2] to [0, 3] and the value from "An" to "Ann", so it counts as a change.
bool ComposingToken::operator==(const ComposingToken& other) const {
    return kit::editor::sameAttribution(attribution, other.attribution) && range == other.range && value == other.value;
}

QString ComposingToken::describe() const {
    return QStringLiteral("ComposingToken(attribution: %1, range: [%2, %3], value: %4)")
        .arg(attribution ? attribution->describe() : QStringLiteral("null"))
        .arg(range.start)
        .arg(range.end)
        .arg(value);
}

// text is what the span covers now, which after an edit may differ from the token named by the
// attribution; both take part.
bool StableToken::operator==(const StableToken& other) const {
    return kit::editor::sameAttribution(attribution, other.attribution) && range == other.range && text == other.text;
}

QString StableToken::describe() const {
    return QStringLiteral("StableToken(attribution: %1, range: [%2, %3], text: %4)")
        .arg(attribution ? attribution->describe() : QStringLiteral("null"))
        .arg(range.start)
        .arg(range.end)
        .arg(text);
}

bool ComposingTokenChangeDetails::operator==(const ComposingTokenChangeDetails& other) const {
    return kit::editor::sameAttribution(attribution, other.attribution) && trigger == other.trigger &&
           start == other.start && value == other.value;
}

QString ComposingTokenChangeDetails::describe() const {
    return QStringLiteral("ComposingTokenChangeDetails(trigger: %1, start: %2, value: %3)").arg(trigger).arg(start).arg(value);
}

// An end is told apart by its reason, as this record carries no value.
bool ComposingTokenEndDetails::operator==(const ComposingTokenEndDetails& other) const {
    return kit::editor::sameAttribution(attribution, other.attribution) && trigger == other.trigger &&
           start == other.start && reason == other.reason;
}

QString ComposingTokenEndDetails::describe() const {
    return QStringLiteral("ComposingTokenEndDetails(trigger: %1, start: %2, reason: %3)")
        .arg(trigger)
        .arg(start)
        .arg(cancelReasonName(reason));
}

// Started passes value before start and changed passes start before value; the record takes each
// by its field, so both callbacks see the same layout. An unset callback drops the event.
void TokenListenerCallbacks::onComposingTokenStarted(const ComposingTokenAttributionPtr& attribution,
                                                     const QString& trigger, const QString& value, int start) {
    if (started) started(ComposingTokenChangeDetails{attribution, trigger, start, value});
}

void TokenListenerCallbacks::onComposingTokenChanged(const ComposingTokenAttributionPtr& attribution,
                                                     const QString& trigger, int start, const QString& value) {
    if (changed) changed(ComposingTokenChangeDetails{attribution, trigger, start, value});
}

void TokenListenerCallbacks::onComposingTokenCancelled(const ComposingTokenAttributionPtr& attribution,
                                                       const QString& trigger, int start,
                                                       ComposingTokenCancelReason reason) {
    if (cancelled) cancelled(ComposingTokenEndDetails{attribution, trigger, start, reason});
}

}  // namespace quillane
