/*
 * Builds the commands around an account's session: signing in and out, preferences, feature flags
 * and local notifications. Each handler resolves services from the container when it runs and
 * awaits them in sequence, so a failure partway leaves the earlier steps done. Most answer with an
 * empty value; the others report a failure's type, the orderings or a scheduled notification. The
 * notification watch keeps its subscription in a state object shared with its handler and prints
 * later values as lines of their own.
 */
#include "ui/quillane/di/run_app/e2e_session_probe.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/zyn_utils/local_date_time.h"

#include <vector>

namespace quillane {

namespace {

// What the probe keeps between commands: the subscriptions of its watches.
struct SessionProbeState {
    // Only added to. The subscriptions go when the last handler holding the state is destroyed.
    std::vector<kit::Subscription> watches;
};

// The time is taken from the data's own JSON form, so the answer shows it just as the data writes
// it.
kit::Json scheduled(int id, const ScheduleNotificationData& data) {
    return kit::Json::object({{"notificationId", id}, {"notifyAt", data.toJson()["notifyAt"]}});
}

}  // namespace

// The container is held by a bare pointer and must outlive the handlers and any command still
// running.
ProbeCommands sessionProbeCommands(DIContainer& container) {
    DIContainer* c = &container;
    auto state = std::make_shared<SessionProbeState>();
    ProbeCommands commands;
    commands["sendSignInLink"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Read outside the try block: a missing email fails the command, while a failure of the
        // use case becomes part of a successful answer.
        const QString email = probeText(command, "email");
        std::exception_ptr failure;
        try {
            co_await c->get<SendSignInLinkToEmailUseCase>()->call(email);
        } catch (...) {
            // Kept as a pointer, so the answer is put together in one place after the try block,
            // whether or not the call failed.
            failure = std::current_exception();
        }
        kit::Json answer = kit::Json::object({{"failure", nullptr}});
        // The type's name is given and not the message. On success the field is there as null.
        if (failure) answer["failure"] = errorTypeName(failure).toStdString();
        co_return answer;
    };
    commands["setLoginLink"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<SetLoginLinkUseCase>()->call(probeText(command, "link"));
        co_return kit::Json();
    };
    // The small stores a sign-out must wipe: the review's request time, the support messenger's
    // hash, the three views' orderings, the cover-image setting and a dialog not to show again,
    // each set through its repository.
    commands["fillAppPreferences"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto review = c->get<InAppReviewRepository>();
        auto intercom = c->get<IntercomRepository>();
        auto settings = c->get<SettingsRepository>();
        co_await review->setLastReviewRequestedTime(zyn::LocalDateTime::now());
        // The hash is required but read only here, so a command without it fails after the review
        // time has been set and before the rest is.
        co_await intercom->setUserHash(probeText(command, "messengerHash"));
        // The three views get three different options, so a later reading that mixes two of them
        // up can be told apart.
        co_await settings->updateTodayOrderingOption(OrderingOption::groupByLabel);
        co_await settings->updateInboxOrderingOption(OrderingOption::sortByAlphabetical);
        co_await settings->updateAllTasksOrderingOption(OrderingOption::groupByList);
        co_await settings->updateShowCoverImage(false);
        co_await settings->addDoNotShowAgainDialog(DoNotShowAgainDialogType::deleteTaskConfirmation);
        co_return kit::Json();
    };
    // One view's ordering through the window's settings, as its menu sets it: "view" is "inbox",
    // "today" or "allTasks", "option" the option's name.
    commands["setOrderingOption"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto settings = c->get<SettingsRepository>();
        const QString view = probeText(command, "view");
        // The option's name is resolved before the view is looked at, and nothing is written until
        // both are known.
        const OrderingOption option = orderingOptionByName(probeText(command, "option"));
        if (view == QLatin1String("inbox")) {
            co_await settings->updateInboxOrderingOption(option);
        } else if (view == QLatin1String("today")) {
            co_await settings->updateTodayOrderingOption(option);
        } else if (view == QLatin1String("allTasks")) {
            co_await settings->updateAllTasksOrderingOption(option);
        } else {
            // An unknown view changes no ordering and names the accepted ones in the error.
            throw kit::ArgumentError(view, QStringLiteral("view"), QStringLiteral("Expected inbox, today or allTasks"));
        }
        co_return kit::Json();
    };
    // The three orderings as the window's views read them, after one round trip to the helper:
    // every change the helper announced before answering it has arrived by then.
    commands["orderingOptions"] = [c](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        auto settings = c->get<SettingsRepository>();
        // The dialogs themselves are not used; the call is made only for its round trip. The
        // getters below read without awaiting, so it has to come first.
        co_await settings->getDoNotShowAgainDialogs();
        co_return kit::Json::object({{"inbox", orderingOptionName(settings->inboxOrderingOption()).toStdString()},
                                     {"today", orderingOptionName(settings->todayOrderingOption()).toStdString()},
                                     {"allTasks", orderingOptionName(settings->allTasksOrderingOption()).toStdString()}});
    };
    commands["logout"] = [c](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        auto auth = c->get<AuthService>();
        auto track = c->get<TrackEventUseCase>();
        // The window's sign-out: "Logout" tracked (not awaited), then the server's sign-out.
        TrackedLogoutUseCase logout(
            [track] {
                // The pointer goes in as a parameter and not as a capture. Parameters are copied
                // into the coroutine's frame, whereas this closure is a temporary that is gone at
                // the end of the statement, while the detached coroutine may still be running.
                kit::startDetached([](std::shared_ptr<TrackEventUseCase> t) -> QCoro::Task<> {
                    AnalyticsEvent event{QStringLiteral("Logout"), std::nullopt};
                    co_await t->call(std::move(event));
                }(track));
            },
            [auth] { return auth->logout(); });
        // `logout` holds both callbacks and is a local of this frame, so it stays alive until the
        // sign-out has finished.
        co_await logout.call();
        co_return kit::Json();
    };
    // Signs in again in the same window, as its sign-in page does with a mailed link; the sign-in
    // lines follow as at the start.
    commands["loginWithEmailLink"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString email = probeText(command, "email");
        const QString link = probeText(command, "link");
        co_await c->get<AuthService>()->loginWithEmailLink(email, link);
        co_return kit::Json();
    };
    commands["setFeatureFlag"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString key = probeText(command, "key");
        // An absent value becomes null and fails the check below, so a missing flag value and one
        // of the wrong type end in the same error. Texts such as "true" are not converted.
        const auto value = command.value("value", kit::Json());
        if (!value.is_boolean()) throw kit::ArgumentError(QString::fromStdString(value.dump()), QStringLiteral("value"), QStringLiteral("Expected a boolean"));
        co_await c->get<FeatureFlagsRepository>()->updateFeatureFlag(key, true, value.get<bool>());
        co_return kit::Json();
    };
    commands["scheduleReminder"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString taskId = probeText(command, "taskId");
        const std::optional<Task> task = co_await c->get<TasksRepository>()->getTaskById(taskId);
        // A missing task is an error here, as there is nothing to take a title or a time from.
        if (!task) throw kit::StateError(QStringLiteral("No task %1").arg(taskId));
        const std::optional<TaskDue> due = TaskDueFactory::fromTask(*task);
        // Both a due time and an offset are needed. The offset is tested for being set, not for
        // its value, so 0 minutes still counts as a reminder.
        if (!due || !task->reminderOffsetInMinutes) throw kit::StateError(QStringLiteral("Task %1 has no reminder").arg(taskId));
        ScheduleNotificationData data;
        data.title = task->title;
        // The time is worked out here from the task's due and offset, and the service gets the
        // finished moment.
        data.notifyAt = due->normalizedReminderTime(ReminderOffset::fromMinutes(*task->reminderOffsetInMinutes));
        // The payload is the path of the task: for the id t1 it is /tasks/t1.
        data.payload = NotificationPayload{QStringLiteral("/tasks/") + taskId};
        const int id = co_await c->get<LocalNotificationsService>()->scheduleNotification(data);
        co_return scheduled(id, data);
    };
    commands["scheduleNotification"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Takes the notification as given, without a task behind it. Without "data" the parser is
        // handed a JSON null.
        const ScheduleNotificationData data = ScheduleNotificationData::fromJson(command.value("data", kit::Json()));
        const int id = co_await c->get<LocalNotificationsService>()->scheduleNotification(data);
        co_return scheduled(id, data);
    };
    commands["watchNotificationLinks"] = [c, state](kit::Json, ProbePrint print) -> QCoro::Task<kit::Json> {
        // Must be stored, as the subscription would otherwise end with this command. Links and
        // failures are printed under different keys, so a reader can tell them apart by the key
        // alone.
        state->watches.push_back(c->get<LocalNotificationsService>()->onNotificationLink().listen(
            [print](const QString& path) { print(kit::Json::object({{"notificationLink", path.toStdString()}})); },
            [print](std::exception_ptr error) { print(kit::Json::object({{"notificationLinkError", errorMessage(error).toStdString()}})); }));
        co_return kit::Json();
    };
    return commands;
}

}  // namespace quillane
