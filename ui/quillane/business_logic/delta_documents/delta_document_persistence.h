#pragma once

#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include <qcoro/qcorotask.h>

namespace quillane {

class ZynDatabase;

// The stored rich-text documents of lists and task notes, as the permanent deleters reach them.
class DeltaDocumentPersistence {
public:
    explicit DeltaDocumentPersistence(ZynDatabase* database) : database_(database) {}
    virtual ~DeltaDocumentPersistence() = default;

    // Deletes the stored document of that identifier (nothing when none is stored).
    virtual QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier);

private:
    ZynDatabase* database_;
};

}  // namespace quillane
