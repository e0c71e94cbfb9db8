#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class DeltaDocumentsRepository;

// One stored body of a list or of a task's notes, as the engine's repository holds it.
class GetPersistedDeltaDocumentUseCase {
public:
    explicit GetPersistedDeltaDocumentUseCase(std::shared_ptr<DeltaDocumentsRepository> repository);

    QCoro::Task<std::optional<PersistedDeltaDocument>> call(DocumentIdentifier identifier) const;

private:
    std::shared_ptr<DeltaDocumentsRepository> repository_;
};

// The live nesting of all lists: every node is a list id, its children the sublists its body
// embeds, in body order. Each listen reads the links once and then follows the repository's
// batches of list-tree changes; batches that arrive during the read are applied after it, in
// order. A forest equal to the one sent before is not sent again. A batch that names a list
// the forest does not hold reaches the listener as an error and changes nothing; after a failed
// read every batch fails, as there is no forest to apply it to.
class WatchDocumentsForestUseCase {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;

    explicit WatchDocumentsForestUseCase(std::shared_ptr<DeltaDocumentsRepository> repository);

    kit::Stream<Forest> call() const;

private:
    std::shared_ptr<DeltaDocumentsRepository> repository_;
};

}  // namespace quillane
