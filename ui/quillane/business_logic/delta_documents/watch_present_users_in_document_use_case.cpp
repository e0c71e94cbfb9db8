#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"

#include "kit/async/stream_operators.h"

namespace quillane {

kit::Stream<QStringList> WatchPresentUsersInDocumentUseCase::call(std::shared_ptr<ForegroundDeltaDocumentChannel> channel) {
    // The channel stays alive as long as someone listens.
    return kit::map(channel->watchUserPresences(), [channel](const std::vector<UserPresenceData>& presences) {
        QStringList ids;
        for (const auto& presence : presences) {
            if (!ids.contains(presence.userId)) ids << presence.userId;
        }
        return ids;
    });
}

}  // namespace quillane
