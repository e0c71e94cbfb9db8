#pragma once

namespace kit::editor {

// What the input method is asked for: its action key, the kind of text, capitalisation and the
// keyboard's appearance (the desktop has no on-screen keyboard; its action key arrives through
// performAction).
enum class TextInputAction { done, next, go, search, send, newline, none };
enum class TextInputKind { text, number, url, emailAddress, phone, multiline };
struct TextInputType {
    TextInputKind kind = TextInputKind::text;
    bool isSigned = false;
    bool isDecimal = false;
    friend bool operator==(const TextInputType&, const TextInputType&) = default;
};
enum class TextCapitalization { none, words, sentences, characters };
enum class KeyboardAppearance { light, dark };

struct TextInputConfiguration {
    TextInputAction action = TextInputAction::newline;
    TextInputType type{TextInputKind::multiline};
    TextCapitalization capitalization = TextCapitalization::sentences;
    KeyboardAppearance appearance = KeyboardAppearance::light;
    bool autocorrect = true;
    bool enableSuggestions = true;
    friend bool operator==(const TextInputConfiguration&, const TextInputConfiguration&) = default;
};

}  // namespace kit::editor
