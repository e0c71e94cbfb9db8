#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "ui/quillane/database/persisted_delta_document.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quillane {

class ZynDatabase;

// Whether rich-text content shows anything: an embedded object, text other than white space, or
// an insert whose attributes name an attachment.
bool deltaHasContent(const kit::Json& operations);

// The stored rich-text documents; here only what task views read.
class DeltaDocumentsRepository {
public:
    virtual ~DeltaDocumentsRepository() = default;
    // The stored notes documents of the tasks that have one, by task id; again after every change.
    virtual kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) = 0;
};

class ZynDatabaseDeltaDocumentsRepository final : public DeltaDocumentsRepository {
public:
    explicit ZynDatabaseDeltaDocumentsRepository(ZynDatabase* database) : database_(database) {}
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) override;

private:
    ZynDatabase* database_;
};

inline const QString kDeltaDocumentsRepositoryChannel = QStringLiteral("DeltaDocumentsRepository");

class IpcDeltaDocumentsRepository final : public DeltaDocumentsRepository {
public:
    explicit IpcDeltaDocumentsRepository(EngineContext& context);
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's repository on "DeltaDocumentsRepository".
std::shared_ptr<void> serveDeltaDocumentsRepository(EngineContext& context,
                                                    std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository);

}  // namespace quillane
