#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"

#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

QCoro::Task<> DeltaDocumentPersistence::deleteByIdentifier(DocumentIdentifier identifier) {
    co_await database_->sql().locked([&] {
        database_->write(queries::deleteDeltaDocumentByParentIdAndParentType, {identifier.id(), identifier.type()});
    });
}

}  // namespace quillane
