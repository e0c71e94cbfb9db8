#pragma once

#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/business_logic/updates/updates_service.h"
#include "ui/quillane/database/zyn_database.h"

#include <memory>
#include <vector>

namespace quillane::testing {

// A device's feed channel in a test: once joined, every feed event it hears is kept in
// `entries`; `store` applies one to the device's database as the feed's engine applies it.
struct FeedChannelListener {
    FeedChannelListener(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> account,
                        std::shared_ptr<ErrorReportingService> errors, ZynDatabase& database)
        : updates(std::make_shared<ZynDatabaseUpdatesRepository>(database)),
          deleter(std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), updates)),
          service(std::make_shared<UpdatesService>(std::move(socket), deleter, std::move(account), errors,
                                                   std::make_shared<WebsocketErrorLogger>(errors))) {}

    QCoro::Task<> join() {
        co_await service->join();
        listening = service->watchEvents().listen([this](const UpdateEvent& e) { entries.push_back(e); });
    }
    QCoro::Task<> store(UpdateEvent event) {
        const UpdateEventHandler handler(updates, deleter);
        co_await handler.call(std::move(event));
    }

    std::shared_ptr<ZynDatabaseUpdatesRepository> updates;
    std::shared_ptr<UpdateDeleter> deleter;
    std::shared_ptr<UpdatesService> service;
    std::vector<UpdateEvent> entries;
    kit::Subscription listening;
};

}  // namespace quillane::testing
