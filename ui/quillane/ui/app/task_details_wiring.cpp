#include "ui/quillane/ui/app/inbox_wiring.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_access_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane {

TaskDetailsPage::Services taskDetailsPageServices(DIContainer& c, const QString& taskId) {
    TaskDetailsPage::Services s;
    s.taskId = taskId;
    auto task = c.get<WatchTaskItemModelByIdUseCase>();
    s.watchTask = [task](QString id) { return task->call(std::move(id)); };
    auto users = c.get<WatchAllUsersUseCase>();
    s.watchUsers = [users] { return users->call(); };
    auto access = std::make_shared<WatchTaskAccessUseCase>(c.get<TasksRepository>());
    s.watchAccess = [access](QString id) { return access->call(std::move(id)); };
    std::shared_ptr<TeamsRepository> teamsRepository = c.maybeGet<TeamsRepository>();
    auto teams = teamsRepository ? std::make_shared<WatchAllTeamsUseCase>(teamsRepository) : nullptr;
    if (teams)
        s.watchTeamNames = [teams] {
            return kit::map(teams->call(), [](const std::vector<TeamModel>& all) {
                QHash<QString, QString> names;
                for (const TeamModel& team : all) names.insert(team.id, team.name);
                return names;
            });
        };
    auto accountId = c.get<GetAccountIdUseCase>();
    s.accountId = [accountId] { return accountId->call(); };
    s.titleSaver = c.get<TaskTitleSaver>();
    auto completed = registrations::buildChangeTaskCompletedUseCase(c);
    s.setCompleted = [completed](QString id, bool done) { return completed->call(std::move(id), done); };
    return s;
}

}  // namespace quillane
