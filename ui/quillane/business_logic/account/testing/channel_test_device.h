#pragma once

// One device of a channel service's test against the stand-in backend: its own database, a
// signed-in account of the token's user and a user socket to the stand-in. The test's device adds
// the domain's rows, deleter and service over them.
#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>

#include <memory>

namespace quillane::testing {

struct ChannelTestDevice {
    ChannelTestDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token,
                      std::shared_ptr<RecordingErrorReportingService> errors)
        : socket(devServerSocket(server, token.token, std::move(errors))),
          database(std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName))),
          account(std::make_shared<ZynAccountRepository>(
              AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())))) {
        account->setAccountId(token.userId);
    }

    QTemporaryDir dir;
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<ZynDatabase> database;
    std::shared_ptr<ZynAccountRepository> account;
};

}  // namespace quillane::testing
