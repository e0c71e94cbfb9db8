#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/users/users_repository.h"

namespace quillane {

namespace {

// The parameters live in the task's frame, so a lookup outlives the stream that started it.
QCoro::Task<std::vector<User>> storedUsers(std::shared_ptr<UsersRepository> users, QStringList ids) {
    co_return co_await users->getUsersByIds(std::move(ids));
}

}  // namespace

WatchPresentUsersInDocumentUseCase::WatchPresentUsersInDocumentUseCase(std::shared_ptr<UsersRepository> users)
    : users_(std::move(users)) {}

kit::Stream<std::vector<User>> WatchPresentUsersInDocumentUseCase::call(std::shared_ptr<ForegroundDeltaDocumentChannel> channel) {
    // The channel stays alive as long as someone listens.
    auto ids = kit::map(channel->watchUserPresences(), [channel](const std::vector<UserPresenceData>& presences) {
        QStringList present;
        for (const auto& presence : presences) {
            if (!present.contains(presence.userId)) present << presence.userId;
        }
        return present;
    });
    auto lookUp = [users = users_](const QStringList& present) { return storedUsers(users, present); };
    return kit::asyncMap(ids, std::move(lookUp));
}

}  // namespace quillane
