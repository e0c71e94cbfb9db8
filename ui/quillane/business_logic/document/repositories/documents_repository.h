#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class ZynDatabase;

// The lists; here only what task views and task use cases read: the live lists that hold a task.
class DocumentsRepository {
public:
    virtual ~DocumentsRepository() = default;
    // The ids of the live (neither deleted nor archived) lists linked to the task.
    virtual QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) = 0;
    // An entry for every task linked to a live list, each list as a document parent.
    virtual kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) = 0;
    virtual kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) = 0;
};

class ZynDatabaseDocumentsRepository final : public DocumentsRepository {
public:
    explicit ZynDatabaseDocumentsRepository(ZynDatabase* database) : database_(database) {}
    QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) override;
    kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) override;
    kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) override;

private:
    ZynDatabase* database_;
};

inline const QString kDocumentsRepositoryChannel = QStringLiteral("DocumentsRepository");

class IpcDocumentsRepository final : public DocumentsRepository {
public:
    explicit IpcDocumentsRepository(EngineContext& context);
    QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) override;
    kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) override;
    kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the repository on "DocumentsRepository"; method calls it does not serve are answered
// with null.
std::shared_ptr<void> serveDocumentsRepository(EngineContext& context, std::function<std::shared_ptr<DocumentsRepository>()> repository);

}  // namespace quillane
