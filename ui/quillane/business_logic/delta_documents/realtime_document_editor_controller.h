#pragma once

#include "kit/delta/delta.h"

namespace quillane {

// The editor of an open body, as its foreground document drives it. Both calls give the
// filtered body as it is afterwards.
class RealtimeDocumentEditorController {
public:
    virtual ~RealtimeDocumentEditorController() = default;
    // Applies `change` to the editor's body, which becomes `filteredDocument`.
    virtual void changeContents(const kit::Delta& filteredDocument, const kit::Delta& change) = 0;
    // Replaces the editor's whole body.
    virtual void replaceContents(const kit::Delta& filteredDocument) = 0;
    // Hands on at once the local edits the editor holds back (none by default), so that what
    // comes next (a remote change, an undo step, the page's end) comes after them.
    virtual void flushLocalChanges() {}
};

}  // namespace quillane
