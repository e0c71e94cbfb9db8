#include "ui/quillane/ui/app/screen_probe_commands.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/smart_field_probe.h"

namespace quillane {

ProbeCommands screenProbeCommands(EngineContext& context) {
    ProbeCommands commands;
    commands.merge(smartFieldProbeCommands(context));
    EngineContext* engine = &context;
    // {"method": "changeAccountSettings", "appearance": "dark"}: the account's appearance, as the
    // settings page changes it.
    commands["changeAccountSettings"] = [engine](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        ChangeAccountSettingsUseCase::Arguments arguments;
        if (const std::optional<QString> name = probeOptionalText(command, "appearance")) {
            arguments.appearance = appearanceNamed(*name);
            if (!arguments.appearance) throw kit::ArgumentError(*name, QStringLiteral("appearance"), QStringLiteral("Unknown appearance"));
        }
        auto changing = DIContainer::of(*engine).get<ChangeAccountSettingsUseCase>()->call(arguments);
        co_await std::move(changing);
        co_return kit::Json::object();
    };
    return commands;
}

}  // namespace quillane
