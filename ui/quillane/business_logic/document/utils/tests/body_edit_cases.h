/*
 * Builds the table of body edits that the document tests loop over. One list of start lines is
 * turned into a body, and a case either alters a fresh copy of that list and has the change worked
 * out by CleanDeltaDiff, or writes the change by hand and has the body after it composed. Both
 * ways fill the same record, in which `before` composed with `change` is meant to give `after`. A
 * case is marked as valid or invalid when it is added to the table.
 */
#pragma once

#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include <QString>

#include <vector>

namespace quillane::body_edits {

using Node = DeltaDocumentNode;

// One edit of a body as the editor hands it on: the body before, the change, the body after.
struct BodyEdit {
    QString name;
    kit::Delta before;
    kit::Delta change;
    kit::Delta after;
    // Whether `after` is a valid body.
    bool valid = true;
};

// A paragraph with a bold word: an inline run without "node_id" before its line end.
inline Node boldParagraph(const QString& nodeId, const QString& plain, const QString& bold) {
    // The two text runs carry no "node_id", so the line can be told by its line end alone. "Very "
    // and "bold" give the three runs "Very ", "bold" and the line break.
    kit::Delta delta;
    delta.insert(plain);
    delta.insert(bold, kit::DeltaAttributes{{"bold", true}});
    delta.insert("\n", kit::DeltaAttributes{{"node_id", nodeId.toStdString()}});
    return Node(delta);
}

// A paragraph whose middle word is bold, between two plain runs.
inline Node boldWordParagraph(const QString& nodeId) {
    // The runs are 6, 4, 6 and 1 characters long, 17 in all. The case that deletes the bold word
    // counts back from the body's end by these lengths, so a change of the text here must be
    // followed there.
    kit::Delta delta;
    delta.insert("plain ");
    delta.insert("bold", kit::DeltaAttributes{{"bold", true}});
    delta.insert(" plain");
    delta.insert("\n", kit::DeltaAttributes{{"node_id", nodeId.toStdString()}});
    return Node(delta);
}

// The lines of the body the edits start from: paragraphs, task lines (task "t-dup" shown on two
// of them), a list item, a sublist, an attachment and a formatted paragraph.
inline std::vector<Node> startLines() {
    // The cases below address these lines by position: 0 is p1, 3 and 8 are the two lines of
    // "t-dup", 5 is n4, 6 is the sublist, 9 the attachment and 12 the last line, f1. Adding or
    // reordering lines here shifts what those cases edit.
    return {Node::paragraph("p1", "Groceries"),
            Node::task("n1", "t1", "Buy milk"),
            Node::task("n2", "t2", "Buy bread"),
            Node::task("n3", "t-dup", "Call mom"),
            Node::unorderedListItem("l1", "a point"),
            Node::task("n4", "t4", "Pay rent"),
            Node::sublist("s1", "list-1"),
            boldParagraph("b1", "Very ", "bold"),
            Node::task("n5", "t-dup", "Call mom"),
            Node::attachment("att-1", "a1"),
            Node::task("n6", "t6", "Plan trip"),
            Node::paragraph("p2", "The end"),
            boldWordParagraph("f1")};
}

inline kit::Delta bodyOfLines(const std::vector<Node>& lines) {
    kit::Delta body;
    for (const auto& line : lines) line.insertTo(body);
    return body;
}

// The start lines with `edit` applied to the list of lines.
template <class Edit>
kit::Delta edited(Edit edit) {
    // A new list for each call, so no case sees the edits of another and each index counts from
    // the same start.
    auto lines = startLines();
    edit(lines);
    return bodyOfLines(lines);
}

inline BodyEdit byDiff(QString name, kit::Delta before, kit::Delta after) {
    // The change is worked out before the arguments are moved into the record. That it really
    // leads from `before` to `after` rests on the diff, which is why the tests compose it again.
    kit::Delta change = CleanDeltaDiff::diff(before, after);
    return BodyEdit{std::move(name), std::move(before), std::move(change), std::move(after)};
}

inline BodyEdit byChange(QString name, kit::Delta before, kit::Delta change) {
    // Here `after` follows from the change, which allows changes that are written by hand, such as
    // one reaching past the body's end.
    kit::Delta after = before.compose(change);
    return BodyEdit{std::move(name), std::move(before), std::move(change), std::move(after)};
}

// Typing, Enter, deletes across lines, pastes, undo and redo, task line conversions, formatting
// and edits that would make the body invalid, near the touched lines and far from them.
inline std::vector<BodyEdit> bodyEdits() {
    using Lines = std::vector<Node>;
    const kit::Delta start = bodyOfLines(startLines());
    const qsizetype length = start.length();
    std::vector<BodyEdit> edits;
    const auto add = [&](BodyEdit edit) { edits.push_back(std::move(edit)); };
    const auto addInvalid = [&](BodyEdit edit) {
        // The flag is set on the lambda's own copy of the edit, before it is moved into the table.
        edit.valid = false;
        edits.push_back(std::move(edit));
    };
    add(byDiff("a letter typed at the end of a task's title", start, edited([](Lines& l) { l[5] = Node::task("n4", "t4", "Pay rentx"); })));
    add(byDiff("a letter typed into the first line", start, edited([](Lines& l) { l[0] = Node::paragraph("p1", "xGroceries"); })));
    add(byDiff("a letter typed into the line before the last", start, edited([](Lines& l) { l[11] = Node::paragraph("p2", "The end!"); })));
    // Retaining all but one character puts the insert just before the final line break. The new
    // "!" carries the node id while the plain text before it carries none, so the two stay
    // separate runs.
    add(byChange("a letter typed at the end of the last line", start, kit::Delta().retain(length - 1).insert("!", kit::DeltaAttributes{{"node_id", "f1"}})));
    add(byDiff("a letter typed at the start of a task line", start, edited([](Lines& l) { l[1] = Node::task("n1", "t1", "xBuy milk"); })));
    // The last 11 characters are "bold" (4), " plain" (6) and the line break (1). Retaining up to
    // there and removing 4 takes out the bold word exactly.
    add(byChange("the bold word deleted, so that the plain runs join", start, kit::Delta().retain(length - 11).remove(4)));
    add(byDiff("a letter typed into a title shown on two lines", start, edited([](Lines& l) { l[3] = Node::task("n3", "t-dup", "Call mom!"); })));
    add(byDiff("Enter splits a paragraph", start, edited([](Lines& l) {
        l[0] = Node::paragraph("p1", "Groc");
        l.insert(l.begin() + 1, Node::paragraph("p-new", "eries"));
    })));
    add(byDiff("Enter after a task line makes a new task line", start,
               edited([](Lines& l) { l.insert(l.begin() + 6, Node::task("n-new", "t-new", "")); })));
    add(byDiff("a delete across three lines joins them", start, edited([](Lines& l) {
        // "Buy " from the first line and "mom" from the third are what remains. The erase then
        // drops positions 2 and 3, as its end is exclusive, which takes n2 and n3 away.
        l[1] = Node::task("n1", "t1", "Buy mom");
        l.erase(l.begin() + 2, l.begin() + 4);
    })));
    add(byDiff("a delete of one of the two lines of a task", start, edited([](Lines& l) { l.erase(l.begin() + 8); })));
    add(byDiff("a paste of several lines", start, edited([](Lines& l) {
        l.insert(l.begin() + 4, {Node::paragraph("q1", "pasted one"), Node::task("q2", "t-q2", "pasted task"), Node::paragraph("q3", "three")});
    })));
    add(byDiff("a task line turned into a sublist while another task line goes", start, edited([](Lines& l) {
        // The line keeps its node id n2 while its kind changes. Replacing it does not shift the
        // list, so position 5 is still n4 when it is erased.
        l[2] = Node::sublist("n2", "list-new");
        l.erase(l.begin() + 5);
    })));
    add(byDiff("a sublist line turned into a task line", start, edited([](Lines& l) { l[6] = Node::task("s1", "t-from-list", "From the list"); })));
    add(byDiff("the attachment removed and a sublist added", start, edited([](Lines& l) {
        l.erase(l.begin() + 9);
        l.push_back(Node::sublist("s2", "list-2"));
    })));
    // Two lines may show one task: the node ids "n-again" and "n6" differ, and it is node ids that
    // must not repeat.
    add(byDiff("a task added that another line already shows", start,
               edited([](Lines& l) { l.insert(l.begin() + 1, Node::task("n-again", "t6", "Plan trip")); })));
    add(byDiff("everything deleted", start, kit::Delta()));
    add(byDiff("a line inserted at the very start", start, edited([](Lines& l) { l.insert(l.begin(), Node::paragraph("p0", "First")); })));
    {
        const kit::Delta joined = edited([](Lines& l) {
            l[1] = Node::task("n1", "t1", "Buy mom");
            l.erase(l.begin() + 2, l.begin() + 4);
        });
        add(byDiff("undo of a delete across lines", joined, start));
        const kit::Delta typed = edited([](Lines& l) { l[5] = Node::task("n4", "t4", "Pay rentx"); });
        // The inverse is taken against `start`, the body the change was made on, and is then
        // applied to `typed`.
        add(byChange("undo of a letter typed, as the inverted change", typed, CleanDeltaDiff::diff(start, typed).invert(start)));
        add(byChange("redo of the letter typed", start, CleanDeltaDiff::diff(start, typed)));
    }
    // Keeps "Groc" and sets bold on the three letters "eri", so the change begins and ends inside
    // a run.
    add(byChange("bold over a word of the first line", start, kit::Delta().retain(4).retain(3, kit::DeltaAttributes{{"bold", true}})));
    addInvalid(byDiff("a new line with the node id of a line far away", start,
               edited([](Lines& l) { l.insert(l.begin() + 1, Node::paragraph("p2", "again")); })));
    // The duplicate stands directly before the line that owns n2, so both lie next to the place of
    // the insert.
    addInvalid(byDiff("a new line with the node id of the next line", start,
               edited([](Lines& l) { l.insert(l.begin() + 2, Node::paragraph("n2", "again")); })));
    // Neither line existed before, so the clash lies wholly within the inserted text and cannot be
    // found by looking up ids in the old body.
    addInvalid(byDiff("two new lines with one node id", start,
               edited([](Lines& l) { l.insert(l.begin() + 3, {Node::paragraph("z", "one"), Node::task("z", "t-z", "two")}); })));
    // The first operation ends with its line break, so its length less one reaches that break.
    // Only the break takes the id n6, which the "Plan trip" line also has. No text is inserted
    // here, a retain alone makes the duplicate.
    addInvalid(byChange("a line end given the node id of another line", start,
                 kit::Delta().retain(start.operations()[0].length() - 1).retain(1, kit::DeltaAttributes{{"node_id", "n6"}})));
    // Three characters of the formatted retain find no text to cover, so a retain is left over in
    // the composed body, and that is not an insert.
    addInvalid(byChange("a retain past the body's end", start, kit::Delta().retain(length + 3, kit::DeltaAttributes{{"bold", true}})));
    add(byChange("a line end whose node id is a number", start,
                 kit::Delta().retain(start.operations()[0].length() - 1).retain(1, kit::DeltaAttributes{{"node_id", 7}})));
    // Without its break "Groceries" runs on into "Buy milk", and the joined line ends with the
    // break of n1.
    add(byChange("a line end deleted so that two lines join", start, kit::Delta().retain(start.operations()[0].length() - 1).remove(1)));
    return edits;
}

}  // namespace quillane::body_edits
