#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DeltaDocumentsRepository;
class DocumentsRepository;
class MessagesRepository;
class SourceAppsRepository;
class TasksRepository;

// The live models of the given tasks, in the requested order (ids without a row left out, ids
// asked twice listed twice): the rows, labels and subtask counts read once and then patched from
// the repository's change events, joined with the live parent lists, unread counts, source apps
// and notes. The first value reflects every event that arrived during the start.
class WatchTaskItemModelsByIdsUseCase {
public:
    WatchTaskItemModelsByIdsUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks,
                                    std::shared_ptr<MessagesRepository> messages, std::shared_ptr<SourceAppsRepository> sourceApps,
                                    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments);

    // Listened to once; the watch starts with the listen and stops with its cancel.
    kit::Stream<std::vector<TaskItemModel>> call(QStringList taskIds) const;

    // The tasks a page lists from the top. Over more than kFirstRows ids, the models of the
    // first kFirstRows come first (the rows a page shows before any scroll, with a margin:
    // their reads and live sources are a small part of the whole), then the models of all of
    // them; until all have come, the first ones' changes are sent as they happen. The watch of
    // all of them starts once the first ones have been sent, so that its reads do not stand in
    // front of theirs; with `startAllLater`, when it calls the start it is given (a page passes
    // the end of its next painted frame, so that the first rows are drawn before the ids of all
    // of them are encoded for their five reads). Fewer ids: as call().
    static constexpr int kFirstRows = 100;
    using Later = std::function<void(std::function<void()>)>;
    kit::Stream<std::vector<TaskItemModel>> callFirstRowsFirst(QStringList taskIds, Later startAllLater = {}) const;

    // The same watches sending the models they keep, shared, without a copy of each: for holders
    // of many models that keep them.
    kit::Stream<SharedTaskItemModels> callShared(QStringList taskIds) const;
    kit::Stream<SharedTaskItemModels> callFirstRowsFirstShared(QStringList taskIds, Later startAllLater = {}) const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<MessagesRepository> messages_;
    std::shared_ptr<SourceAppsRepository> sourceApps_;
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments_;
};

// The live model of one task, or none while it has no row.
class WatchTaskItemModelByIdUseCase {
public:
    WatchTaskItemModelByIdUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks,
                                  std::shared_ptr<MessagesRepository> messages, std::shared_ptr<SourceAppsRepository> sourceApps,
                                  std::shared_ptr<DeltaDocumentsRepository> deltaDocuments);

    kit::Stream<std::optional<TaskItemModel>> call(QString taskId) const;

private:
    WatchTaskItemModelsByIdsUseCase models_;
};

}  // namespace quillane
