/*
 * Maps method names to coroutines, so that a test's JSON command can drive the window's sidebar
 * and box use cases. A handler reads its arguments from the command, resolves its use case from
 * the container only when it runs, awaits the call and returns the fields to add to the answer.
 * TaskProbe::run merges those fields into its result and turns an exception into an error answer,
 * so the handlers catch nothing themselves.
 */
#include "ui/quillane/di/run_app/e2e_sidebar_box_probe.h"

#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

namespace {

BoxIdentifier boxOf(const kit::Json& command) { return BoxIdentifier::fromName(probeText(command, "boxId")); }

}  // namespace

ProbeCommands sidebarAndBoxProbeCommands(DIContainer& container) {
    // The lambdas copy this pointer and run long after this function has returned, so the
    // container has to outlive the returned table.
    DIContainer* c = &container;
    ProbeCommands commands;
    // The command is taken by value: the coroutine's frame then owns it, and it stays readable
    // after a suspension.
    commands["createSidebarGroup"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString groupId = probeText(command, "groupId");
        co_await c->get<CreateSidebarGroupUseCase>()->call(groupId);
        // Runs only once the creation has finished, as the rename needs an existing group. If the
        // rename throws, the command fails although the group has been created.
        if (const auto title = probeOptionalText(command, "title")) co_await c->get<RenameSidebarGroupUseCase>()->call(groupId, *title);
        // A null value adds no fields: the answer then holds just the command's "id" and "ok".
        co_return kit::Json();
    };
    commands["renameSidebarGroup"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<RenameSidebarGroupUseCase>()->call(probeText(command, "groupId"), probeText(command, "title"));
        co_return kit::Json();
    };
    commands["starDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        std::optional<SidebarGroupIdentifier> group;
        // A missing "group" and an explicit null both leave the optional empty.
        if (command.contains("group") && !command["group"].is_null()) group = SidebarGroupIdentifier::fromJson(command["group"]);
        co_await c->get<StarDocumentUseCase>()->call(probeText(command, "documentId"), std::move(group));
        co_return kit::Json();
    };
    commands["moveSidebarGroup"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<MoveSidebarGroupUseCase>()->call(probeText(command, "groupId"), probeOptionalText(command, "afterGroupId"));
        co_return kit::Json();
    };
    commands["sidebarGroups"] = [c](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        co_return kit::Json::object({{"groups", sidebarGroupsJson(c->get<SidebarRepository>()->sidebarGroups())}});
    };
    commands["createInboxTask"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        NewTask task;
        task.title = probeText(command, "title");
        task.id = probeOptionalText(command, "taskId");
        task.scope = TaskCreationScope::inbox;
        // The answered id is the one the use case returns, so a test learns it whether or not it
        // named a "taskId".
        const QString id = co_await c->get<CreateTaskAndUpdateInboxUseCase>()->call(std::move(task));
        co_return kit::Json::object({{"taskId", id.toStdString()}});
    };
    commands["addTaskToBox"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<AddTaskToBoxUseCase>()->call(probeText(command, "taskId"), boxOf(command), ReasonInBox::fromName(probeText(command, "reason")),
                                                     probeOptionalText(command, "afterTaskId"));
        co_return kit::Json();
    };
    commands["rearrangeTaskInBox"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<RearrangeTaskInBoxUseCase>()->call(probeText(command, "taskId"), boxOf(command), probeOptionalText(command, "afterTaskId"));
        co_return kit::Json();
    };
    commands["removeTaskFromBox"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<RemoveTaskFromBoxUseCase>()->call(probeText(command, "taskId"), boxOf(command));
        co_return kit::Json();
    };
    commands["boxPositions"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto positions = co_await c->get<BoxesRepository>()->getTaskPositionsForBoxId(boxOf(command));
        kit::Json list = kit::Json::array();
        // Appended in the order the repository gave, which the test reads as the box order.
        for (const auto& p : positions) list.push_back(p.toJson());
        co_return kit::Json::object({{"positions", std::move(list)}});
    };
    return commands;
}

}  // namespace quillane
