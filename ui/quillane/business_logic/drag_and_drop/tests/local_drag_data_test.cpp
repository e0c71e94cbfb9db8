// The drag payload and its locations: the JSON and text of every case, reading back, and the
#include "ui/quillane/business_logic/drag_and_drop/tests/drag_test_support.h"
// reading failures.
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillane::testing {
namespace {

using L = LocalDragData;

// The task id sits inside "data" and differs from the node's own uuid, so a mix-up of "n1" and
// "t1" would show.
const kit::Json kTaskNode = parse(R"({"uuid":"n1","type":"task","data":{"task_uuid":"t1"}})");

// One row of the table below. The closures hide the type of the value they hold, which lets rows
// for TaskLocation, DocumentLocation, DocumentNodeLocation and LocalDragData share one array.
struct Golden {
    std::function<kit::Json()> json;
    std::function<QString()> text;
    std::function<std::size_t()> hash;
    // True when the value rebuilt from its own JSON equals the original and has the same hash.
    std::function<bool()> readsBackEqual;
    const char* expectedJson;
    const char* expectedText;
};

// T is deduced from the value, so T::fromJson is the reader of the same type that wrote the JSON.
// Each closure keeps its own copy of the value and can run after this function has returned.
template <class T>
Golden golden(T value, const char* json, const char* text) {
    // The initialisers are matched to the fields of Golden by position, so their order must follow
    // the declaration.
    return {[value] { return value.toJson(); },
            [value] { return value.toString(); },
            [value] { return value.hash(); },
            [value] {
                // The hash is compared too, since equal values with different hashes would break
                // lookups in hashed containers.
                const auto back = T::fromJson(value.toJson());
                return back == value && back.hash() == value.hash();
            },
            json,
            text};
}

TEST(LocalDragData, EveryCaseHasItsJsonAndTextAndReadsBackEqual) {
    // Each row gives a value, its exact JSON and its exact text. A new case needs a row here to be
    // covered; nothing checks that the table is complete.
    const Golden cases[] = {
        golden(TaskLocation::box(BoxIdentifier::inbox), R"({"boxId":"inbox","runtimeType":"box"})",
               "TaskLocation.box(boxId: BoxIdentifier{name: inbox})"),
        golden(TaskLocation::quillane(QuillaneType::today), R"({"quillaneType":"today","runtimeType":"quillane"})",
               "TaskLocation.quillane(quillaneType: QuillaneType.today)"),
        golden(TaskLocation::document("d1"), R"({"documentId":"d1","runtimeType":"document"})", "TaskLocation.document(documentId: d1)"),
        golden(TaskLocation::task("t1"), R"({"taskId":"t1","runtimeType":"task"})", "TaskLocation.task(taskId: t1)"),
        golden(DocumentLocation::document("d1"), R"({"documentId":"d1","runtimeType":"document"})", "DocumentLocation.document(documentId: d1)"),
        golden(DocumentLocation::sidebarGroup(SidebarGroupIdentifier::custom("s1")),
               R"({"groupIdentifier":{"id":"s1","runtimeType":"custom"},"runtimeType":"sidebarGroup"})",
               "DocumentLocation.sidebarGroup(groupIdentifier: SidebarGroupIdentifier.custom(id: s1))"),
        golden(DocumentLocation::sidebarSublist(), R"({"runtimeType":"sidebarSublist"})", "DocumentLocation.sidebarSublist()"),
        golden(DocumentLocation::allLists(), R"({"runtimeType":"allLists"})", "DocumentLocation.allLists()"),
        golden(DocumentLocation::team(), R"({"runtimeType":"team"})", "DocumentLocation.team()"),
        golden(DocumentNodeLocation::document("d1"), R"({"documentId":"d1","runtimeType":"document"})",
               "DocumentNodeLocation.document(documentId: d1)"),
        golden(DocumentNodeLocation::task("t1"), R"({"taskId":"t1","runtimeType":"task"})", "DocumentNodeLocation.task(taskId: t1)"),
        golden(L::sidebarGroup("s1"), R"({"groupId":"s1","runtimeType":"sidebarGroup"})", "LocalDragData.sidebarGroup(groupId: s1)"),
        golden(L::page(SidebarPageType::allLists, SidebarGroupIdentifier::topItems()),
               R"({"type":"allLists","sourceGroupIdentifier":{"runtimeType":"topItems"},"runtimeType":"page"})",
               "LocalDragData.page(type: SidebarPageType.allLists, sourceGroupIdentifier: SidebarGroupIdentifier.topItems())"),
        golden(L::task(TaskLocation::quillane(QuillaneType::search), "t1"),
               R"({"source":{"quillaneType":"search","runtimeType":"quillane"},"taskId":"t1","runtimeType":"task"})",
               "LocalDragData.task(source: TaskLocation.quillane(quillaneType: QuillaneType.search), taskId: t1)"),
        golden(L::document(DocumentLocation::document("p"), "d1"),
               R"({"source":{"documentId":"p","runtimeType":"document"},"documentId":"d1","runtimeType":"document"})",
               "LocalDragData.document(source: DocumentLocation.document(documentId: p), documentId: d1)"),
        golden(L::documentNode(DocumentNodeLocation::task("t9"), DraggedDocumentNode::fromJson(kTaskNode)),
               R"({"source":{"taskId":"t9","runtimeType":"task"},"node":{"uuid":"n1","type":"task","data":{"task_uuid":"t1"}},"runtimeType":"documentNode"})",
               R"(LocalDragData.documentNode(source: DocumentNodeLocation.task(taskId: t9), node: {"uuid":"n1","type":"task","data":{"task_uuid":"t1"}}))"),
        golden(L::newDocumentNode(BlockType::unorderedListItem), R"({"blockType":"unorderedListItem","runtimeType":"newDocumentNode"})",
               "LocalDragData.newDocumentNode(blockType: BlockType.unorderedListItem)"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedText);
        // The comparison is on the dumped text, so the order of keys counts as well as their
        // values. The page row, for example, expects "type" before "sourceGroupIdentifier", which
        // is not alphabetical, and "runtimeType" comes last in each union's object.
        EXPECT_EQ(kit::dumpJsonText(c.json()), QString::fromUtf8(c.expectedJson));
        EXPECT_EQ(c.text(), QString::fromUtf8(c.expectedText));
        EXPECT_TRUE(c.readsBackEqual());
    }
    EXPECT_NE(L::sidebarGroup("a"), L::sidebarGroup("b"));
    // Both values hold the same id "x", so a hash built from the fields alone would collide here.
    EXPECT_NE(TaskLocation::document("x").hash(), TaskLocation::task("x").hash()) << "the case is part of the hash";
    // A case without fields has nothing but its kind to compare, so two separately built values
    // must be equal.
    EXPECT_EQ(DocumentLocation::team(), DocumentLocation::team());
}

TEST(LocalDragData, ReadingIgnoresUnknownKeysAndFailsNamingTheUnionAndTheKey) {
    // There is an unknown key at both levels, "extra" in the payload and "more" in its source, so
    // the nested reader must skip unknown keys too.
    const auto read = L::fromJson(parse(R"({"extra":1,"source":{"quillaneType":"today","runtimeType":"quillane","more":[]},"taskId":"t","runtimeType":"task"})"));
    EXPECT_EQ(read, L::task(TaskLocation::quillane(QuillaneType::today), "t"));

    // className names the innermost union that failed, not the one reading began with. A source
    // whose runtimeType is "inbox" is reported as TaskLocation, although LocalDragData was being
    // read. If the source is no map at all, as with the text "document", the failure stays with
    // LocalDragData under the key "source". A missing taskId and a taskId of 7 are reported alike.
    const struct {
        const char* json;
        const char* className;
        const char* key;
    } failures[] = {
        {R"({"taskId":"t","source":{"documentId":"d","runtimeType":"document"},"runtimeType":"tasks"})", "LocalDragData", "runtimeType"},
        {R"({"groupId":"g"})", "LocalDragData", "runtimeType"},
        {R"({"taskId":"t","source":{"documentId":"d","runtimeType":"inbox"},"runtimeType":"task"})", "TaskLocation", "runtimeType"},
        {R"({"taskId":"t","source":{"runtimeType":"document"},"runtimeType":"task"})", "TaskLocation", "documentId"},
        {R"({"taskId":7,"source":{"documentId":"d","runtimeType":"document"},"runtimeType":"task"})", "LocalDragData", "taskId"},
        {R"({"source":{"documentId":"d","runtimeType":"document"},"runtimeType":"task"})", "LocalDragData", "taskId"},
        {R"({"taskId":"t","source":"document","runtimeType":"task"})", "LocalDragData", "source"},
        {R"({"source":{"quillaneType":"tomorrow","runtimeType":"quillane"},"taskId":"t","runtimeType":"task"})", "TaskLocation", "quillaneType"},
        {R"({"blockType":"header1","runtimeType":"newDocumentNode"})", "LocalDragData", "blockType"},
        {R"({"type":"calendar","sourceGroupIdentifier":{"runtimeType":"more"},"runtimeType":"page"})", "LocalDragData", "type"},
        {R"({"source":{"runtimeType":"sidebarGroup"},"documentId":"d","runtimeType":"document"})", "DocumentLocation", "groupIdentifier"},
        {R"({"source":{"documentId":"d","runtimeType":"document"},"node":{"type":"task","data":{"task_uuid":"t"}},"runtimeType":"documentNode"})",
         "DocumentNode", "uuid"},
        {R"({"source":{"documentId":"d","runtimeType":"document"},"node":{"uuid":"n","type":"divider","data":{"color_index":3,"variant_index":7}},"runtimeType":"documentNode"})",
         "DocumentNode", "color_index"},
        {R"({"source":{"documentId":"d","runtimeType":"document"},"node":{"uuid":"n","type":"list_item","data":{"text":"a","indent":"x","list_item_type":"ordered"}},"runtimeType":"documentNode"})",
         "DocumentNode", "indent"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.json);
        // The try block is written out, and not replaced by EXPECT_THROW, because the fields of
        // the exception are checked as well.
        try {
            L::fromJson(parse(f.json));
            // Reached just when reading succeeds; without it, a row that no longer fails would
            // pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const kit::CheckedFromJsonException& error) {
            EXPECT_EQ(error.className(), QString::fromLatin1(f.className));
            EXPECT_EQ(error.key(), QString::fromLatin1(f.key));
        }
    }
}

TEST(LocalDragData, DraggedNodesAndLocationsMapBothWays) {
    // Here color_index and variant_index stand beside "type" and the node reads. With the same
    // numbers inside "data", the failure table above expects an error on color_index.
    const auto divider = DraggedDocumentNode::fromJson(parse(R"({"uuid":"n","type":"divider","color_index":3,"variant_index":7})"));
    EXPECT_EQ(divider.type(), QStringLiteral("divider"));
    // An id that does not belong to the node's type is an empty optional, not an error or an empty
    // text.
    EXPECT_EQ(divider.taskId(), std::nullopt);
    const auto task = DraggedDocumentNode::fromJson(kTaskNode);
    // The result is "t1" from data.task_uuid, not the node's uuid "n1".
    EXPECT_EQ(task.taskId(), QStringLiteral("t1"));
    EXPECT_EQ(task.attachmentId(), std::nullopt);
    const auto attachment = DraggedDocumentNode::fromJson(parse(R"({"uuid":"a","type":"attachment","data":{"attachment_id":"f"}})"));
    EXPECT_EQ(attachment.attachmentId(), QStringLiteral("f"));
    // The span starts at the text "2" and ends at the number 5, so both forms of a bound are read
    // in one node. A text that holds no integer still fails, as the indent "x" does above.
    const auto spans = DraggedDocumentNode::fromJson(
        parse(R"({"uuid":"p","type":"heading4","data":{"text":"hi","spans":[{"type":"bold","start":"2","end":5}]}})"));
    EXPECT_EQ(spans.id(), QStringLiteral("p")) << "an unknown type reads as a paragraph; bounds may be texts holding integers";

    // The round trip has to keep the kind as well as the id: a task turned into a document with
    // the same id would not compare equal.
    for (const auto& identifier : {DocumentIdentifier::document("d"), DocumentIdentifier::task("t")}) {
        EXPECT_EQ(DocumentNodeLocation::fromDocumentIdentifier(identifier).toDocumentIdentifier(), identifier);
    }
    // For TaskLocation the mapping is checked in one direction, from identifier to location.
    EXPECT_EQ(TaskLocation::fromDocumentIdentifier(DocumentIdentifier::document("d")), TaskLocation::document("d"));
    EXPECT_EQ(TaskLocation::fromDocumentIdentifier(DocumentIdentifier::task("t")), TaskLocation::task("t"));
    // The three kinds of case analysis.
    const auto location = TaskLocation::box(BoxIdentifier::focus);
    // The lambda is instantiated for each case of the union. The constexpr test keeps boxId from
    // being compiled for cases that lack it, and the explicit QString return type is needed
    // because an empty brace list has no type to deduce.
    EXPECT_EQ(location.visit([](const auto& c) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, TaskLocation::Box>) return c.boxId.name();
        return {};
    }),
              QStringLiteral("focus"));
    // Asking for a case the value does not hold gives a null pointer, so callers can test the
    // result before using it.
    EXPECT_EQ(location.as<TaskLocation::Document>(), nullptr);
    EXPECT_TRUE(location.is<TaskLocation::Box>());
}

}  // namespace
}  // namespace quillane::testing
