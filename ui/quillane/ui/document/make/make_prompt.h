#pragma once

#include <QString>

#include <optional>

namespace quillane {

// A paragraph that asks the AI writer for content: its text starts with "Make:" in any case.
// Equal by what follows the prefix (the prompt) and whether the hint shows.
struct MakePrompt {
    static inline const QString prefix = QStringLiteral("Make:");
    // The prefix's characters in the paragraph: 0 .. 5.
    static constexpr int prefixStart = 0;
    static constexpr int prefixEnd = 5;

    // The text after the prefix, trimmed; none when only white space follows it.
    std::optional<QString> prompt;
    // No prompt yet and at most one white-space character after the prefix.
    bool showHint = false;

    // The prompt a paragraph's text makes, or none when it does not start with the prefix.
    static std::optional<MakePrompt> parse(const QString& text);

    friend bool operator==(const MakePrompt&, const MakePrompt&) = default;
};

}  // namespace quillane
