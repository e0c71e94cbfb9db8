/*
 * Keeps the place a dictation goes to together with the stub shown for it, and decides whether the
 * user or the server may change it. Identifiers become stubs through toStub, which looks up tasks
 * and documents and may suspend. Code that resumes after such a lookup first checks the shared
 * alive_ flag, then whether its result is still wanted. A change by the user takes effect at once
 * and shuts out later ones from the server.
 */
#include "ui/quillane/ui/talk/talk_target_manager.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

namespace quillane::talk {

// The visitor needs a branch for each alternative, so a new stub type does not compile until it is
// given one here.
QString toString(const TalkTargetStub& stub) {
    return std::visit(Overloaded{
                          [](const InboxTargetStub&) { return QStringLiteral("InboxTargetStub{}"); },
                          [](const TodayTargetStub&) { return QStringLiteral("TodayTargetStub{}"); },
                          [](const ListTargetStub& list) {
                              return QStringLiteral("ListTargetStub{id: %1, title: %2, emoji: %3}").arg(list.id, list.title, list.emoji);
                          },
                          [](const TaskTargetStub& task) {
                              return QStringLiteral("TaskTargetStub{id: %1, title: %2}").arg(task.id, task.title);
                          },
                      },
                      stub);
}

TalkTargetManager::TalkTargetManager(std::shared_ptr<GetDocumentUseCase> documents, std::shared_ptr<GetTaskByIdUseCase> tasks)
    : documents_(std::move(documents)), tasks_(std::move(tasks)) {}

// Suspended calls hold their own reference to this flag, so they can read it after the manager is
// gone and then leave its members alone.
TalkTargetManager::~TalkTargetManager() { *alive_ = false; }

QCoro::Task<> TalkTargetManager::initialize(bool fixed, TalkTargetIdentifier target, std::function<void()> onChanged) {
    if (std::holds_alternative<TaskTargetIdentifier>(target) && !fixed)
        throw kit::StateError(QStringLiteral("Task targets must be fixed"));
    fixed_ = fixed;
    onChanged_ = std::move(onChanged);
    // The target is set before the lookup and the stub after it, so until the lookup ends
    // currentStub_ still holds its earlier value. The onChanged callback is not called from here.
    currentTarget_ = target;
    const std::shared_ptr<bool> alive = alive_;
    QCoro::Task<TalkTargetStub> looking = toStub(std::move(target));
    TalkTargetStub stub = co_await std::move(looking);
    if (*alive)
        currentStub_ = std::move(stub);
}

void TalkTargetManager::onSetByUser(const TalkTargetStub& stub) {
    if (fixed_)
        throw kit::StateError(QStringLiteral("Fixed targets cannot be changed"));
    // Starts as the Inbox, so an Inbox stub needs no branch of its own; Today and task stubs are
    // refused.
    TalkTargetIdentifier target = InboxTargetIdentifier{};
    if (const auto* list = std::get_if<ListTargetStub>(&stub))
        target = ListTargetIdentifier{list->id, std::nullopt};
    else if (!std::holds_alternative<InboxTargetStub>(stub))
        throw kit::ArgumentError(toString(stub), QStringLiteral("stub"), QStringLiteral("Only the Inbox or a list can be picked"));
    // A pick of the current target returns before setByUser_ is set, so it does not shut out the
    // server: picking the Inbox while it is current still lets a later server target in.
    if (target == currentTarget_)
        return;
    // Nothing clears this again, so after the first real pick onSetByServer ignores the server.
    setByUser_ = true;
    currentTarget_ = std::move(target);
    currentStub_ = stub;
    if (onChanged_)
        onChanged_();
}

QCoro::Task<> TalkTargetManager::onSetByServer(TalkTargetIdentifier target) {
    if (fixed_ || setByUser_ || target == currentTarget_)
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    QCoro::Task<TalkTargetStub> looking = toStub(target);
    TalkTargetStub stub = co_await std::move(looking);
    // The user may have picked a target meanwhile; that pick wins.
    if (!*alive || fixed_ || setByUser_)
        co_return;
    // Target and stub change together with no wait between them, and the callback runs after both,
    // so it sees a matching pair.
    currentTarget_ = std::move(target);
    currentStub_ = std::move(stub);
    if (onChanged_)
        onChanged_();
}

QCoro::Task<TalkTargetStub> TalkTargetManager::toStub(TalkTargetIdentifier target) const {
    if (const auto* task = std::get_if<TaskTargetIdentifier>(&target)) {
        const QString id = task->id;
        const std::optional<Task> found = co_await tasks_->call(id);
        if (!found)
            throw kit::StateError(QStringLiteral("Task not found: %1").arg(id));
        co_return TaskTargetStub{found->id, found->title};
    }
    if (const auto* list = std::get_if<ListTargetIdentifier>(&target)) {
        const QString id = list->id;
        const std::optional<Document> found = co_await documents_->call(id);
        if (!found)
            throw kit::StateError(QStringLiteral("Document not found: %1").arg(id));
        co_return ListTargetStub{found->id, found->title, found->emoji};
    }
    if (std::holds_alternative<TodayTargetIdentifier>(target))
        co_return TodayTargetStub{};
    // Whatever is not a task, a list or Today is shown as the Inbox, without a lookup.
    co_return InboxTargetStub{};
}

}  // namespace quillane::talk
