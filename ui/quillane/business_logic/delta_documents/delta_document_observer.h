#pragma once

#include "kit/delta/delta.h"

namespace quillane {

// Whatever shows a body (an open editor): told when the body was replaced, changed, or reverted
// after the server refused a pushed change.
class DeltaDocumentObserver {
public:
    virtual ~DeltaDocumentObserver() = default;
    virtual void onDocumentReplaced(const kit::Delta& contents) = 0;
    virtual void onDocumentChanged(const kit::Delta& change) = 0;
    // Composing the reverting change onto the observer's body gives the server's state.
    virtual void onPushedDocumentChangeRejected(const kit::Delta& revertingChange) = 0;
};

}  // namespace quillane
