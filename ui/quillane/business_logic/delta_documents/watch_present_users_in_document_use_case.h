#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document_channel.h"
#include "ui/quillane/database/user.h"

#include <memory>
#include <vector>

namespace quillane {

class UsersRepository;

// Who has an open body: after every change of its presence channel, the stored rows of the users
// present (looked up by their ids, each once; a user with no row here is left out). A change
// waits until the lookup of the one before has delivered; a failed lookup is an error on the
// stream.
class WatchPresentUsersInDocumentUseCase {
public:
    explicit WatchPresentUsersInDocumentUseCase(std::shared_ptr<UsersRepository> users);
    virtual ~WatchPresentUsersInDocumentUseCase() = default;
    virtual kit::Stream<std::vector<User>> call(std::shared_ptr<ForegroundDeltaDocumentChannel> channel);

private:
    std::shared_ptr<UsersRepository> users_;
};

}  // namespace quillane
