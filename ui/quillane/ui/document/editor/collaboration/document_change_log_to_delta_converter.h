#pragma once

#include "kit/delta/delta.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/document_change.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// What one transaction's change log turns into.
struct ChangeLogConversion {
    enum class Kind {
        // The log changes nothing the body holds.
        none,
        // `delta` turns the body before the transaction into the body after it.
        delta,
        // The log is one this converter does not translate (several changes of one node, a
        // split or a merge, an inserted newline, a move, ...): send the whole document.
        wholeDocument,
    };
    Kind kind = Kind::none;
    kit::Delta delta;
};

// Translates the change log of one local editor transaction into the delta it made of the
// body, without comparing documents: the converter keeps a table of the lines as the body
// stood after the last conversion (or the last remote change) and writes each change at its
// line's offset in one forward pass. Logs it cannot translate exactly answer wholeDocument; it
// never answers a delta that would not turn the old body into the new one.
class DocumentChangeLogToDeltaConverter {
public:
    using DocumentProvider = std::function<const kit::editor::Document&()>;

    explicit DocumentChangeLogToDeltaConverter(DocumentProvider document);

    // Converts the log, then takes the current document as the new table.
    ChangeLogConversion convert(const kit::editor::DocumentChangeLog& changes);
    // Takes the current document as the table (after a remote change was applied).
    void updateInternalDocumentRepresentation();

private:
    struct NodeInfo {
        kit::editor::NodePtr node;
        qsizetype offset = 0;
        qsizetype length = 0;  // text length for a text line, else 1
        kit::DeltaAttributes attributes;
        bool isTextLine = false;
        qsizetype lineLength() const { return isTextLine ? length + 1 : 1; }
    };
    struct Piece;

    std::optional<std::vector<Piece>> translate(const kit::editor::DocumentChangeLog& changes) const;
    // Brings the table's entries of the lines the log changed up to date, when the log inserted,
    // removed and moved no line (a keystroke: one line read again, the offsets after it moved);
    // false leaves the table for a rebuild.
    bool refreshChangedLines(const kit::editor::DocumentChangeLog& changes);
    // Brings the table up to date without rebuilding its index when the document holds the
    // same ids in the same places; false leaves it for a rebuild.
    bool refreshInPlace(const kit::editor::Document& document);

    DocumentProvider document_;
    std::vector<NodeInfo> lines_;
    QHash<QString, int> indexById_;
    qsizetype bodyLength_ = 0;
};

}  // namespace quillane
