#pragma once

#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"

#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {

// The server's flags in a real database file, served on "FeatureFlagsRepository", and a
// window's proxy of them.
class FeatureFlagsWindowFixture : public IpcFixture {
protected:
    FeatureFlagsWindowFixture() {
        handler_ = std::make_shared<IpcFeatureFlagsRepositoryHandler>(*server_, repository_);
        window_ = std::make_shared<IpcFeatureFlagsRepository>(startClient());
    }

    QTemporaryDir dir_;
    ZynDatabase database_{dir_.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseFeatureFlagsRepository> repository_ = std::make_shared<ZynDatabaseFeatureFlagsRepository>(&database_);
    std::shared_ptr<void> handler_;
    std::shared_ptr<IpcFeatureFlagsRepository> window_;
};

}  // namespace quillane::testing
