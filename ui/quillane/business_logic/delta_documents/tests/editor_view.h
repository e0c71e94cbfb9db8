#pragma once

#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillane::testing {

// The editor: checks that every change it is handed leads to the body it is given.
class EditorView final : public RealtimeDocumentEditorController {
public:
    kit::Delta shown;
    int changes = 0;
    // The user edits the body in the editor, which hands the edit on.
    Waiting type(ForegroundDeltaDocument& document, kit::Delta change) {
        shown = shown.compose(change);
        return waitFor(document.handleLocalDocumentChanged(std::move(change)));
    }
    void changeContents(const kit::Delta& filteredDocument, const kit::Delta& change) override {
        EXPECT_EQ(shown.compose(change), filteredDocument) << "the change does not lead to the body the editor is given";
        shown = filteredDocument;
        ++changes;
    }
    void replaceContents(const kit::Delta& filteredDocument) override { shown = filteredDocument; }

    // An editor that holds its edits back until their frame is painted: the edit shows at once
    // and the whole body leaves at `flushLocalChanges` (the frame's callback, or the document's
    // own call before what touches the body next).
    void typeHeld(ForegroundDeltaDocument& document, kit::Delta change) {
        shown = shown.compose(change);
        holder_ = &document;
    }
    bool holds() const { return holder_ != nullptr; }
    void flushLocalChanges() override {
        if (ForegroundDeltaDocument* document = std::exchange(holder_, nullptr)) handedOn.push_back(waitFor(document->onLocalDocumentReplaced(shown)));
    }
    std::vector<Waiting> handedOn;

private:
    ForegroundDeltaDocument* holder_ = nullptr;
};

}  // namespace quillane::testing
