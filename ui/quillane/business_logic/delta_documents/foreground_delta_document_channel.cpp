/*
 * Passes join and leave on at most once each, setting the flag before awaiting so that overlapping
 * calls return at once.
 */
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document_channel.h"

namespace quillane {

QCoro::Task<> ForegroundDeltaDocumentChannel::join() {
    if (joined_) co_return;
    joined_ = true;
    try {
        co_await channel_->join();
    } catch (...) {
    }
}

QCoro::Task<> ForegroundDeltaDocumentChannel::leave() {
    if (left_) co_return;
    left_ = true;
    co_await channel_->leave();
}

}  // namespace quillane
