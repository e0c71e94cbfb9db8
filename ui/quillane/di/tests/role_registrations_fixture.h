#pragma once

// The fixture of the container initializer's tests: a server engine and its windows over the
// in-process relay, each with the container its role configuration fills.
#include "ui/quillane/di/di_container_initializer.h"
#include "ui/quillane/di/ipc_di_configuration.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <map>

namespace quillane {

class RoleRegistrationsTest : public testing::IpcFixture {
protected:
    DIContainer& containerOf(EngineContext& context, const std::function<void(DIConfiguration&)>& adjust = {}) {
        ServerConfigurationPaths paths{dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path(),
                                       dir.filePath("preferences.json")};
        DIConfiguration configuration =
            await(createIpcDIConfiguration(context, "web-api-key", context.isolateInfo().isServer, paths));
        if (adjust) adjust(configuration);
        DIContainer& container = DIContainer::of(context);
        initializeDIContainer(container, std::move(configuration), false);
        return container;
    }

    // Resolves every registered row; the failures by type name, with their messages.
    static std::map<QString, QString> resolveEveryRow(DIContainer& container) {
        std::map<QString, QString> failures;
        const QStringList names = container.registeredTypeNames();
        for (const QString& name : names) {
            try {
                if (!container.getByName(name)) failures[name] = "(null)";
            } catch (...) {
                failures[name] = errorMessage(std::current_exception());
            }
        }
        return failures;
    }

    QTemporaryDir dir;
};

}  // namespace quillane
