/*
 * Checks how a line's text is parsed as a prompt, first row by row against a table and then by
 * comparing parsed results with each other.
 */
#include "ui/quillane/ui/document/make/make_prompt.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// An empty prompt with parses true means a prefix followed by nothing but whitespace. Where parses
// is false, the other two fields are not looked at.
struct PromptCase {
    QString text;
    bool parses;
    std::optional<QString> prompt;
    bool showHint;
};

TEST(MakePromptTest, ParsesTheTextAfterTheCaselessPrefix) {
    // The hint shows after the bare prefix or one space, and no longer after two. Whitespace
    // around the prompt is trimmed while inner line breaks stay, and the prefix must open the
    // line.
    const PromptCase cases[] = {
        {"Make:", true, std::nullopt, true},
        {"make: ", true, std::nullopt, true},
        {"MAKE:  ", true, std::nullopt, false},
        {QStringLiteral("Make:\u00A0\u00A0"), true, std::nullopt, false},
        {"Make: a packing list ", true, QStringLiteral("a packing list"), false},
        {"mAkE:plan", true, QStringLiteral("plan"), false},
        {"Make:\n  two\nlines", true, QStringLiteral("two\nlines"), false},
        {"Make", false, std::nullopt, false},
        {" Make: x", false, std::nullopt, false},
        {"", false, std::nullopt, false},
        {"Makes: x", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = MakePrompt::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (!parsed) continue;
        EXPECT_EQ(parsed->prompt, c.prompt);
        EXPECT_EQ(parsed->showHint, c.showHint);
    }
}

TEST(MakePromptTest, EqualityIgnoresHowThePrefixWasWritten) {
    EXPECT_EQ(MakePrompt::parse("make: x"), MakePrompt::parse("MAKE:x"));
    EXPECT_NE(MakePrompt::parse("make: x"), MakePrompt::parse("make: y"));
    // Neither has prompt text, yet they differ, because the hint shows for only one of them.
    EXPECT_NE(MakePrompt::parse("make:"), MakePrompt::parse("make:   "));
}

}  // namespace
}  // namespace quillane
