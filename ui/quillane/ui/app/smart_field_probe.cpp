#include "ui/quillane/ui/app/smart_field_probe.h"

#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/smart_field_window.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPixmap>
#include <QPointer>

namespace quillane {

namespace {

bool darkTheme(const kit::Json& command) { return command.value("theme", std::string()) == "dark"; }

// The probe windows of one engine, closed with it.
struct SmartFieldWindows {
    std::unique_ptr<SmartFieldWindow> field;
    std::vector<std::unique_ptr<QWidget>> others;
};

}  // namespace

ProbeCommands smartFieldProbeCommands(EngineContext& context) {
    EngineContext* engine = &context;
    auto windows = std::make_shared<SmartFieldWindows>();
    ProbeCommands commands;
    commands["smartField"] = [engine, windows](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        const QString hostName = probeText(command, "host");
        if (hostName != u"title" && hostName != u"chat")
            throw kit::ArgumentError(hostName, QStringLiteral("host"), QStringLiteral("Unknown smart field host"));
        DIContainer& container = DIContainer::of(*engine);
        const auto users = container.get<SearchUsersUseCase>();
        const auto labels = container.get<SearchTaskLabelsUseCase>();
        SmartFieldWindow::Sources sources;
        sources.searchUsers = [users](QString query) -> QCoro::Task<std::vector<User>> {
            auto found = users->call(std::move(query));
            co_return co_await std::move(found);
        };
        sources.searchLabels = [labels](QString query) -> QCoro::Task<std::vector<QString>> {
            auto found = labels->call(std::move(query));
            const TitleSet titles = co_await std::move(found);
            co_return std::vector<QString>(titles.begin(), titles.end());
        };
        sources.report = [print](const kit::Json& event) { print(event); };
        sources.recognizers = DateTimeRecognizers::of(*engine);
        sources.hourCycle = HourCycle::of();
        windows->field = std::make_unique<SmartFieldWindow>(hostName == u"title" ? SmartFieldWindow::Host::title
                                                                                 : SmartFieldWindow::Host::chat,
                                                            darkTheme(command), std::move(sources));
        windows->field->show();
        windows->field->activateWindow();
        windows->field->raise();
        co_return kit::Json();
    };
    commands["grabSmartField"] = [windows](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        if (!windows->field) throw kit::StateError(QStringLiteral("No smart field is open"));
        if (command.contains("theme")) windows->field->setDark(darkTheme(command));
        const QImage image = windows->field->grab().toImage();
        image.save(probeText(command, "path"));
        co_return kit::Json::object({{"width", image.width()}, {"height", image.height()}});
    };
    return commands;
}

}  // namespace quillane
