/*
 * Drives the due date plugin through a real text controller, typing one character at a time as a
 * user would. The plugin marks a recognised phrase as composing and publishes it through
 * composingDueDate; the tests then accept it, decline it, type on, delete or move the caret, and
 * compare both the offer and the marks left in the text. Text and marks are read back from the
 * controller, so the two objects are tested together.
 */
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"

#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::editor::TextAffinity;
using kit::editor::TextSelection;
using zyn::LocalDate;

// A title field's controller with the plugin, on Friday 10 May 2024 in Berlin.
struct TitleField {
    // The order of these members matters. The clock is set before the plugin reads the day, and
    // the controller, which holds a pointer to the plugin, is built after it and destroyed before
    // it.
    testing::BerlinClock now{2024, 5, 10};
    DueDateZynTextFieldPlugin plugin{DueDateMatchFinder(HourCycle::twentyFour, testing::sharedRecognizers())};
    TokenizingAttributedTextEditingController controller{{"@", "#"}, {&plugin}};
    int offers = 0;
    zyn::ChangeNotifier::ListenerId listening = plugin.composingDueDateNotifier().addListener([this] { ++offers; });

    TitleField() { controller.setSelection(TextSelection::collapsed(0)); }
    void type(const QString& text) {
        // One insertion for each character, so the plugin also meets the unfinished words on the
        // way, such as "tomo".
        for (QChar c : text) controller.insertAtCaret(QString(c));
    }
    // The characters under `kind`, as one text per span.
    QStringList marked(const kit::editor::AttributionPtr& kind) const {
        QStringList texts;
        // A span's end is inclusive, hence the + 1: "tomorrow" at [9, 16] has 16 - 9 + 1 = 8
        // characters.
        for (const auto& span : controller.text().spans())
            if (span.attribution->equals(*kind)) texts << controller.text().text().mid(span.start, span.end - span.start + 1);
        return texts;
    }
};

// The day after the 10 May that TitleField sets, so it must change together with that clock.
const DueDate tomorrow{TaskDue::date(LocalDate(2024, 5, 11)), std::nullopt};

TEST(DueDateTextFieldPluginTest, ADueDateBeforeTheCaretIsMarkedAndOffered) {
    TitleField f;
    f.type("Call mom tomorrow");
    EXPECT_EQ(f.plugin.composingDueDate(), tomorrow);
    EXPECT_EQ(f.marked(dueDateComposing()), QStringList{"tomorrow"});
    // A space after it keeps the offer; a word after it ends it.
    f.type(" ");
    EXPECT_EQ(f.plugin.composingDueDate(), tomorrow);
    f.type("x");
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(f.marked(dueDateComposing()).isEmpty());
}

TEST(DueDateTextFieldPluginTest, AcceptingRemovesTheOfferedText) {
    TitleField f;
    f.type("Call mom tomorrow");
    f.plugin.removeComposingText(f.controller);
    // Only the marked words go. The space before them stays, which leaves 9 characters and the
    // caret at offset 9.
    EXPECT_EQ(f.controller.text().text(), QStringLiteral("Call mom "));
    EXPECT_EQ(f.controller.selection(), TextSelection::collapsed(9));
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
}

TEST(DueDateTextFieldPluginTest, DeclinedTextIsNotOfferedAgainWhileTypingOn) {
    TitleField f;
    // More than the window's 50 characters before the caret.
    f.type("A long title that goes on for a while and then says tomorrow");
    // The text has 60 characters and the word starts at 52. A window of the last 50 starts at 10,
    // so an offset found inside it has to be shifted back before the text is marked.
    ASSERT_TRUE(f.plugin.composingDueDate());
    f.plugin.cancelDueDateComposing(f.controller);
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    EXPECT_EQ(f.marked(dueDateCancelled()), QStringList{"tomorrow"});
    EXPECT_TRUE(f.marked(dueDateComposing()).isEmpty());
    f.type(" ");
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    f.type("  ");
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    EXPECT_EQ(f.marked(dueDateCancelled()), QStringList{"tomorrow"});
}

TEST(DueDateTextFieldPluginTest, DeletingInsideADeclinedWordReopensIt) {
    struct Case {
        int deleteAt;
        QStringList declinedAfter;
    };
    // "Call mom tomorrow": the word covers [9, 16].
    for (const Case& c : {Case{10, {}}, Case{16, {"tomorro"}}}) {
        TitleField f;
        f.type("Call mom tomorrow");
        f.plugin.cancelDueDateComposing(f.controller);
        // An upstream delete removes the character before the caret, so the caret goes one past
        // the character meant.
        f.controller.setSelection(TextSelection::collapsed(c.deleteAt + 1));
        f.controller.deleteCharacter(TextAffinity::upstream);
        EXPECT_EQ(f.marked(dueDateCancelled()), c.declinedAfter) << c.deleteAt;
    }
}

TEST(DueDateTextFieldPluginTest, NothingIsOfferedWhileATokenIsComposed) {
    TitleField f;
    // The "#" is one of the controller's token triggers, so the word after it belongs to a token
    // although it is a date by itself.
    f.type("#tomorrow");
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(f.marked(dueDateComposing()).isEmpty());
}

TEST(DueDateTextFieldPluginTest, ACaretMoveEndsTheOffer) {
    TitleField f;
    f.type("Call mom tomorrow");
    f.controller.setSelection(TextSelection::collapsed(3));
    EXPECT_EQ(f.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(f.marked(dueDateComposing()).isEmpty());
    // Declining and accepting without an offer change nothing.
    f.plugin.cancelDueDateComposing(f.controller);
    f.plugin.removeComposingText(f.controller);
    EXPECT_EQ(f.controller.text().text(), QStringLiteral("Call mom tomorrow"));
    EXPECT_TRUE(f.marked(dueDateCancelled()).isEmpty());
}

}  // namespace
}  // namespace quillane
