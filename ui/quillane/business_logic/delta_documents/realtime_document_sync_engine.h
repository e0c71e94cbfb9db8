#pragma once

#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include <QSet>
#include <QString>

namespace quillane {

// The realtime sync of rich-text bodies; here only the start of a new body.
class RealtimeDocumentSyncEngine {
public:
    virtual ~RealtimeDocumentSyncEngine() = default;
    // Starts the empty body of a list or of a task's notes; not waited for.
    virtual void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) = 0;
};

// Until the rich-text sync exists: a new body is created on its first edit instead.
class PendingRealtimeDocumentSyncEngine final : public RealtimeDocumentSyncEngine {
public:
    void createInitialDocument(DocumentIdentifier, QSet<QString>) override {}
};

}  // namespace quillane
