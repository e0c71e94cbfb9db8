#pragma once

#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include "kit/async/debouncer.h"
#include "kit/async/detached.h"

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// Saves task titles typed in task details pages (the header's title and subtask lines of the
// notes) 400 ms after the last key, one pending save per task id. It lives as long as the engine,
// not a page: a title typed in one page never drops another page's pending title, and a save still
// pending when its page closes runs all the same, because the pending action holds only the save
// function and the values, never the page or its view model.
class TaskTitleSaver {
public:
    // Writes one title; for a subtask typed in a task's notes, the notes' identifier comes along
    // so that the notes are not retitled a second time.
    using SaveTitle = std::function<QCoro::Task<>(QString taskId, QString title, std::optional<DocumentIdentifier> sourceDocument)>;

    static constexpr std::chrono::milliseconds quietPeriod{400};

    // `timers` (may be null: the current context's) must outlive the saver.
    explicit TaskTitleSaver(SaveTitle save, kit::TimerFactory* timers = nullptr, kit::ErrorHook onError = {});
    ~TaskTitleSaver();
    TaskTitleSaver(const TaskTitleSaver&) = delete;
    TaskTitleSaver& operator=(const TaskTitleSaver&) = delete;

    // Restarts the quiet period of this task id with the newest title.
    void saveLater(const QString& taskId, const QString& title, std::optional<DocumentIdentifier> sourceDocument = std::nullopt);
    bool isPending(const QString& taskId) const;
    // Saves every pending title now (the engine is shutting down).
    void flush();

private:
    struct Pending {
        QString title;
        std::optional<DocumentIdentifier> sourceDocument;
        std::unique_ptr<kit::Debouncer> debouncer;
    };
    void run(const QString& taskId);

    SaveTitle save_;
    kit::TimerFactory* timers_;
    kit::ErrorHook onError_;
    QHash<QString, std::shared_ptr<Pending>> pending_;
};

}  // namespace quillane
