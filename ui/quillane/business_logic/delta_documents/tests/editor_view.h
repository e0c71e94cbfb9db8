#pragma once

#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"

#include <gtest/gtest.h>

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
};

}  // namespace quillane::testing
