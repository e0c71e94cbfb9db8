#pragma once

#include "kit/delta/delta.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/mutable_document.h"

#include <memory>
#include <vector>

namespace quillane {

// The whole-document conversion between the editor's nodes and the stored body: one line per
// node, each ending in a newline that carries "node_id". Stateless.
//
// Encoding knows paragraphs (plain, headers 1-3, quotes), list items, task lines, sublists,
// attachments and dividers; any other node is an UnsupportedDocumentNodeTypeError. Inline
// bold, italics, strikethrough and links travel; other attributions stay in the editor.
//
// Decoding validates the body (InvalidDeltaDocumentError), and fails as a whole, before any
// node is made visible, on a line without an end (OrphanedOperationsError) or an attribute of
// the wrong type (DeltaAttributeTypeError). Task lines come back as drafts with their plain
// title; a divider line without its style gets a random one.
class EditorDocumentToDeltaConverter {
public:
    static kit::Delta editorDocumentToDelta(const kit::editor::Document& document);
    static kit::Delta nodesToDelta(const std::vector<kit::editor::NodePtr>& nodes);
    // One node's line.
    static kit::Delta nodeToDelta(const kit::editor::NodePtr& node);

    // The attributes of the node's line end: "node_id" and those of its kind (a task's id, a
    // heading, a list's kind and indent, ...). UnsupportedDocumentNodeTypeError for a node the
    // body cannot hold.
    static kit::DeltaAttributes lineAttributes(const kit::editor::NodePtr& node);
    // The attributes of characters with these attributions (bold, italic, strike, link).
    static void addInlineAttributes(const kit::editor::AttributionSet& attributions, kit::DeltaAttributes& into);
    // Whether the node's line is its text and a newline (else the line is a newline alone).
    static bool isTextLine(const kit::editor::DocumentNode& node);

    static std::vector<kit::editor::NodePtr> deltaToNodes(const kit::Delta& delta);
    // deltaToNodes of a body whose lines may lack their node ids (written by a program that left
    // them out): each newline without "node_id" ends a line of its own, given a fresh id, and
    // text after the last line end becomes one more line. `addedLineEnd`, when given, tells
    // whether that last line needed a newline the body does not hold. Every other failure of
    // deltaToNodes stays.
    static std::vector<kit::editor::NodePtr> deltaToNodesReadingBareLines(const kit::Delta& delta, bool* addedLineEnd = nullptr);
    static std::unique_ptr<kit::editor::MutableDocument> deltaToEditorDocument(const kit::Delta& delta);
};

// editorDocumentToDelta of a document converted again after each edit: the lines of the nodes
// converted the last time are kept, and only the nodes that replaced them are converted (a node
// is immutable, so the same node makes the same line). The lines' operations are shared with the
// delta of the last time, so a comparison of the two passes over the unchanged lines without
// reading them, and the delta itself is kept and changed where lines were replaced (in place
// once its last holder has let go of it).
class EditorDocumentLines {
public:
    // The same delta as EditorDocumentToDeltaConverter::editorDocumentToDelta(document). With
    // `unchanged`: whether it holds the operations it held the time before (the lines changed
    // only in what the body does not hold, as a task line given its task's fields).
    kit::Delta toDelta(const kit::editor::Document& document, bool* unchanged = nullptr);
    // Takes `nodes`, decoded from `body`, as the nodes converted last: a task line whose line in
    // the body is the one the node converts to keeps the body's operation (checked without
    // converting it), so that the first edit after a body arrives converts only what it changed
    // and its comparison with the body finds the other lines shared. Other nodes are converted.
    void adopt(const std::vector<kit::editor::NodePtr>& nodes, const kit::Delta& body);

private:
    struct Line {
        kit::editor::NodePtr node;
        std::vector<kit::DeltaOperation> operations;
        // The line's first operation joins the last of the line before it (as Delta::push joins
        // operations of equal attributes); they stay next to each other until either changes.
        bool joinsPrevious = false;
    };
    std::vector<Line> lines_;
    // The lines' operations one after another, as last returned, while no two lines join.
    kit::Delta body_;
    bool bodyInStep_ = false;
};

}  // namespace quillane
