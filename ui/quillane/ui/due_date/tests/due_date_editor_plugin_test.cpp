/*
 * Drives the due-date editor plugin through real editor requests on a fixed date and checks three
 * things after them: the marked words, the offered date and the caret. The first tests recognise
 * at every key. The later ones hold recognition back until a simulated frame, and one of them
 * plays the same steps on both kinds of rig and expects identical results.
 */
#include "ui/quillane/ui/due_date/due_date_editor_plugin.h"

#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
DocumentSelection caretAt(const char* id, int offset) { return DocumentSelection::collapsed(textPosition(QString::fromLatin1(id), offset)); }
NodePtr emptyTask(const char* id) { return std::make_shared<TaskNode>(QString::fromLatin1(id), AttributedText()); }
NodePtr emptyParagraph(const char* id) { return std::make_shared<ParagraphNode>(QString::fromLatin1(id), AttributedText()); }

// A document, its composer and an editor with the toolkit's standard handlers.
struct PluginEditorFixture {
    // The initialisers run in the order the members are declared, and the editor's context is
    // built from the other two, so document and composer must stay declared above editor.
    PluginEditorFixture(std::vector<NodePtr> nodes, DocumentSelection selection)
        : document(std::make_shared<MutableDocument>(std::move(nodes))),
          composer(std::make_shared<DocumentComposer>(selection)),
          editor(std::make_unique<Editor>(EditContext(document, composer), defaultRequestHandlers())) {}
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    std::unique_ptr<Editor> editor;
};

// A document with a task item and a paragraph, the plugin attached, on Friday 10 May 2024.
struct EditorRig {
    // Declared first, so the clock is in place before the plugin is built and is destroyed after
    // it. "Tomorrow" in these tests therefore means 11 May 2024.
    quillane::testing::BerlinClock now{2024, 5, 10};
    PluginEditorFixture f{{emptyTask("t"), emptyParagraph("p")}, caretAt("t", 0)};
    // Stands below the fixture, so it is destroyed while the editor it was attached to still
    // exists.
    DueDateEditorPlugin plugin{DueDateMatchFinder(HourCycle::twentyFour, quillane::testing::sharedRecognizers())};

    EditorRig() { plugin.attach(*f.editor); }
    // Sends one request per character, as a keyboard would, so the plugin meets every intermediate
    // text: "t", "to", "tom" and so on.
    void type(const QString& text) {
        for (QChar c : text) f.editor->execute(std::make_shared<InsertPlainTextAtCaretRequest>(QString(c)));
    }
    // The id must name a text node of the document, because the result of the cast is dereferenced
    // without a check.
    AttributedText title(const char* id = "t") const {
        return std::dynamic_pointer_cast<const TextNode>(f.document->nodeById(QString::fromLatin1(id)))->text();
    }
    // Returns the marked words rather than offsets, in the order of the spans. Kinds are compared
    // with equals(), so a separately created attribution of the same kind still counts.
    QStringList marked(const AttributionPtr& kind, const char* id = "t") const {
        QStringList texts;
        // The copy has a name so that it outlives the loop over its spans.
        const AttributedText t = title(id);
        // Span ends are inclusive, hence the + 1 in the length: a span 9..16 yields mid(9, 8), the
        // eight letters of "tomorrow".
        for (const auto& span : t.spans())
            if (span.attribution->equals(*kind)) texts << t.text().mid(span.start, span.end - span.start + 1);
        return texts;
    }
};

const DueDate tomorrowInEditor{TaskDue::date(zyn::LocalDate(2024, 5, 11)), std::nullopt};

TEST(DueDateEditorPluginTest, TypingATaskTitleMarksTheDueDateAndASpaceKeepsIt) {
    EditorRig rig;
    rig.type("Buy milk tomorrow");
    EXPECT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor);
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow"});
    // Trailing whitespace still counts as the expression ending at the caret. The "x" typed next
    // puts a word behind it, and both offer and mark must go.
    rig.type(" ");
    EXPECT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor);
    rig.type("x");
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(rig.marked(dueDateComposing()).isEmpty());
}

TEST(DueDateEditorPluginTest, OtherNodesAndTagsOfferNothing) {
    EditorRig rig;
    // The same plugin and words that give an offer in the task must give none once the caret is in
    // the paragraph.
    rig.f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition("p", 0)));
    rig.type("call mom tomorrow");
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(rig.marked(dueDateComposing(), "p").isEmpty());

    quillane::testing::BerlinClock now{2024, 5, 10};
    TaskItemTrait tagging = TaskItemTrait::toolkitTasks();
    // Reports a tag as being composed for any text that holds a "#", so the trait alone suppresses
    // an offer for words that would otherwise be recognised.
    tagging.tagComposing = [](const AttributedText& t) { return t.text().contains(u'#'); };
    PluginEditorFixture f{{emptyTask("t")}, caretAt("t", 0)};
    DueDateEditorPlugin plugin(DueDateMatchFinder(HourCycle::twentyFour, quillane::testing::sharedRecognizers()), tagging);
    plugin.attach(*f.editor);
    for (QChar c : QStringLiteral("#tag tomorrow")) f.editor->execute(std::make_shared<InsertPlainTextAtCaretRequest>(QString(c)));
    EXPECT_EQ(plugin.composingDueDate(), std::nullopt);
}

TEST(DueDateEditorPluginTest, AcceptingRemovesTheWordsAndPutsTheCaretWhereTheyBegan) {
    EditorRig rig;
    rig.type("Buy milk tomorrow");
    rig.f.editor->execute(std::make_shared<RemoveDueDateComposingTextRequest>(QStringLiteral("t")));
    EXPECT_EQ(rig.title().text(), QStringLiteral("Buy milk "));
    // "Buy milk " is nine characters long, so the caret belongs at 9, behind the space that stays.
    EXPECT_EQ(rig.f.composer->selection(), caretAt("t", 9));
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
}

TEST(DueDateEditorPluginTest, DeclinedWordsAreNotOfferedAgainUntilTheExpressionGrowsOrIsTypedInto) {
    EditorRig rig;
    // The word starts at offset 52 of a 60-character title, so the marks are checked far from the
    // start of the text.
    rig.type("A long title that goes on for a while and then says tomorrow");
    rig.f.editor->execute(std::make_shared<CancelDueDateComposingRequest>());
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    EXPECT_EQ(rig.marked(dueDateCancelled()), QStringList{"tomorrow"});
    rig.type(" ");
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    // A longer expression is a new suggestion.
    rig.type("at 5");
    ASSERT_TRUE(rig.plugin.composingDueDate());
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow at 5"});

    // Typing inside a declined word takes the mark off all of it.
    EditorRig other;
    other.type("Call tomorrow");
    other.f.editor->execute(std::make_shared<CancelDueDateComposingRequest>());
    // In "Call tomorrow" the word occupies 5..12, so offset 8 lies between "tom" and "orrow", and
    // the "x" lands inside the declined mark.
    other.f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition("t", 8)));
    other.type("x");
    EXPECT_TRUE(other.marked(dueDateCancelled()).isEmpty());
}

TEST(DueDateEditorPluginTest, MovingTheCaretRemovesEveryMarkAndDetachRemovesThePlugin) {
    EditorRig rig;
    rig.type("Buy milk tomorrow");
    rig.f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition("t", 2)));
    EXPECT_TRUE(rig.marked(dueDateComposing()).isEmpty());
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    // Counted while the plugin is attached. Detaching must take out exactly the four handlers that
    // belong to it, so this number changes with the set of requests the plugin handles.
    const std::size_t handlers = rig.f.editor->requestHandlers().size();
    rig.plugin.detach(*rig.f.editor);
    EXPECT_EQ(rig.f.editor->requestHandlers().size(), handlers - 4);
    EXPECT_EQ(rig.f.editor->context().find(DueDateEditorPlugin::contextKey), nullptr);
    // Puts the caret at the end of the 17 characters, where a recognisable word would be offered
    // if anything of the plugin were still at work.
    rig.f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition("t", 17)));
    rig.type(" tomorrow");
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
}

// The editor handed from one plugin to the next with an offer still marked (the page's editor made
// again for another appearance): the next plugin offers the marked words' date, and accepting it
// takes the words; a mark whose words hold no date offers nothing.
TEST(DueDateEditorPluginTest, APluginTakingOverAnEditorOffersTheDateItsMarkedWordsHold) {
    EditorRig rig;
    rig.type("Buy milk tomorrow");
    ASSERT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor);
    // Detaching leaves the composing mark in the document, and that mark is all the next plugin
    // has to rebuild the offer from.
    rig.plugin.detach(*rig.f.editor);
    DueDateEditorPlugin next{DueDateMatchFinder(HourCycle::twentyFour, quillane::testing::sharedRecognizers())};
    int told = 0;
    // Registered before attach, because the offer is restored during attach and a later listener
    // would miss its only notification.
    next.composingDueDateNotifier().addListener([&told] { ++told; });
    next.attach(*rig.f.editor);
    EXPECT_EQ(next.composingDueDate(), tomorrowInEditor);
    EXPECT_EQ(told, 1) << "the view hears of the offer";
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow"});
    rig.f.editor->execute(std::make_shared<RemoveDueDateComposingTextRequest>(QStringLiteral("t")));
    EXPECT_EQ(rig.title().text(), "Buy milk ");
    EXPECT_EQ(next.composingDueDate(), std::nullopt);
    next.detach(*rig.f.editor);

    PluginEditorFixture f{{emptyTask("u")}, caretAt("u", 0)};
    // No plugin is attached yet, so nothing reacts to the text. The mark is then added by hand
    // around "Ann", offsets 5 to 8 of the eight characters, to imitate one left behind.
    f.editor->execute(std::make_shared<InsertPlainTextAtCaretRequest>(QStringLiteral("Call Ann")));
    f.editor->execute(std::make_shared<AddTextAttributionsRequest>(DocumentRange{textPosition("u", 5), textPosition("u", 8)},
                                                                   AttributionSet{dueDateComposing()}));
    DueDateEditorPlugin third{DueDateMatchFinder(HourCycle::twentyFour, quillane::testing::sharedRecognizers())};
    third.attach(*f.editor);
    EXPECT_EQ(third.composingDueDate(), std::nullopt) << "\"Ann\" is no date";
    third.detach(*f.editor);
}

// The rig with each key's recognition held back until its "frame" (`frame()`, the window's
// post-frame callback in the app).
struct HeldRig : EditorRig {
    // The recognitions handed over but not yet run. scheduled counts every handover and is never
    // reset, so a test can tell one shared recognition from one per key.
    std::vector<std::function<void()>> waiting;
    int scheduled = 0;
    HeldRig() {
        // Installed after the base constructor has attached the plugin. The callback only stores
        // the work, and nothing is recognised until a test calls frame() or something forces it.
        plugin.holdRecognitionUntil([this](std::function<void()> recognise) {
            ++scheduled;
            waiting.push_back(std::move(recognise));
        });
    }
    void frame() {
        // std::exchange empties the list before the first call, so a recognition that schedules
        // another adds to a fresh list instead of changing the one being walked. The new entry
        // waits for the next frame.
        for (auto& recognise : std::exchange(waiting, {})) recognise();
    }
};

TEST(DueDateEditorPluginTest, KeysTypedBeforeTheFrameAreRecognisedOnceAfterIt) {
    HeldRig rig;
    rig.type("Buy milk tomorrow");
    EXPECT_TRUE(rig.plugin.holdsRecognition());
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt) << "nothing recognised on the keys' way to their frame";
    EXPECT_TRUE(rig.marked(dueDateComposing()).isEmpty());
    EXPECT_EQ(rig.scheduled, 1) << "the 17 keys wait for one recognition";
    rig.frame();
    EXPECT_FALSE(rig.plugin.holdsRecognition());
    EXPECT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor);
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow"});
    // Two more keys raise the count from 1 to 2, not 3, since they share a frame. Until it comes,
    // the old offer stays although "x" already follows the word.
    rig.type(" x");
    EXPECT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor) << "the mark stays until the next frame";
    rig.frame();
    EXPECT_EQ(rig.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(rig.marked(dueDateComposing()).isEmpty());
    EXPECT_EQ(rig.scheduled, 2);
    rig.frame();
    EXPECT_EQ(rig.scheduled, 2) << "nothing waits, nothing is scheduled";
}

// What the user does right after the keys, before their frame: each step leaves the title, its
// marks and the offer as the recognition at every key leaves them.
TEST(DueDateEditorPluginTest, WhatFollowsTheKeysMeetsTheirRecognitionAsIfItRanAtEachKey) {
    using Step = std::function<void(EditorRig&)>;
    // A step takes the base rig, so the same step can be played on a rig that recognises at once
    // and on one that holds back.
    const auto typing = [](const char* text) { return Step([text](EditorRig& r) { r.type(QString::fromUtf8(text)); }); };
    // Receives a factory instead of a finished request, so each rig executes an object of its own.
    const auto request = [](auto make) { return Step([make](EditorRig& r) { r.f.editor->execute(make()); }); };
    const Step caretTo2 = request([] { return std::make_shared<PlaceCaretRequest>(textPosition("t", 2)); });
    const Step caretTo8 = request([] { return std::make_shared<PlaceCaretRequest>(textPosition("t", 8)); });
    const Step caretToEnd = request([] { return std::make_shared<PlaceCaretRequest>(textPosition("t", 13)); });
    const Step accept = request([] { return std::make_shared<RemoveDueDateComposingTextRequest>(QStringLiteral("t")); });
    const Step decline = request([] { return std::make_shared<CancelDueDateComposingRequest>(); });
    // Changes attributions but not the text, so the held recognition meets a request between the
    // keys and the acceptance that is neither typing nor a caret move.
    const Step bold = request([] {
        return std::make_shared<AddTextAttributionsRequest>(DocumentRange{textPosition("t", 0), textPosition("t", 3)}, AttributionSet{named(AttributionIds::bold)});
    });
    const Step intoParagraph = request([] { return std::make_shared<PlaceCaretRequest>(textPosition("p", 0)); });
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"Enter's acceptance right after the keys", {typing("Buy milk tomorrow"), accept}},
        {"Escape's decline right after the keys, typing on", {typing("Call tomorrow"), decline, typing(" at 5")}},
        {"a caret move right after the keys", {typing("Buy milk tomorrow"), caretTo2, typing("x")}},
        {"typing inside a declined word, then a click", {typing("Call tomorrow"), decline, caretTo8, typing("x"), caretToEnd, typing(" ")}},
        {"a style change right after the keys", {typing("Pay rent on friday"), bold, accept}},
        {"keys in a paragraph after a task's", {typing("Ring mum tomorrow"), intoParagraph, typing("see you tomorrow")}},
    };
    for (const auto& c : cases) {
        // Both rigs are new for each case, so no mark or caret position carries over from the case
        // before.
        EditorRig atEachKey;
        HeldRig held;
        for (const Step& step : c.steps) {
            step(atEachKey);
            step(held);
        }
        // Runs once, after the last step. Whatever the earlier steps needed from a waiting
        // recognition must have happened without a frame, and only keys typed at the end may still
        // depend on this call.
        held.frame();
        // Both nodes are compared, since the last case types in the task and then in the
        // paragraph, and a late recognition could leave its mark in the wrong one.
        for (const char* id : {"t", "p"}) {
            EXPECT_EQ(held.title(id).text(), atEachKey.title(id).text()) << c.what;
            EXPECT_EQ(held.marked(dueDateComposing(), id), atEachKey.marked(dueDateComposing(), id)) << c.what;
            EXPECT_EQ(held.marked(dueDateCancelled(), id), atEachKey.marked(dueDateCancelled(), id)) << c.what;
        }
        EXPECT_EQ(held.plugin.composingDueDate(), atEachKey.plugin.composingDueDate()) << c.what;
        EXPECT_EQ(held.f.composer->selection(), atEachKey.f.composer->selection()) << c.what;
    }
}

// Asked before the frame (a key that types no text, the keyboard leaving, a probe), the
// recognition runs at once; a plugin detached takes what waited with it.
TEST(DueDateEditorPluginTest, AHeldRecognitionRunsWhenAskedAndGoesWithItsPlugin) {
    HeldRig rig;
    rig.type("Buy milk tomorrow");
    // Takes only the editor, so a caller needs no reference to the plugin whose recognition is
    // waiting.
    DueDateEditorPlugin::runHeldRecognition(*rig.f.editor);
    EXPECT_EQ(rig.plugin.composingDueDate(), tomorrowInEditor);
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow"});
    // The stored callback is still in the rig's list and runs now, after its work was done early.
    // It must leave the mark as it is.
    rig.frame();
    EXPECT_EQ(rig.marked(dueDateComposing()), QStringList{"tomorrow"});

    HeldRig other;
    other.type("Call tomorrow");
    other.plugin.detach(*other.f.editor);
    // The callback outlives the attachment. Running it after detach must neither mark the text nor
    // set an offer.
    other.frame();
    EXPECT_EQ(other.plugin.composingDueDate(), std::nullopt);
    EXPECT_TRUE(other.marked(dueDateComposing()).isEmpty());
}

}  // namespace
}  // namespace quillane
