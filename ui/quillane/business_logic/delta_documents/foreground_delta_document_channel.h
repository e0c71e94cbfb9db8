#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {

// The presence channel of one open body ("document:<id>" or "task:<id>"): joined once, left
// once, and who else has the body open.
class ForegroundDeltaDocumentChannel {
public:
    explicit ForegroundDeltaDocumentChannel(std::shared_ptr<QuillaneChannel> channel) : channel_(std::move(channel)) {}

    // Joins the first time; a refused or failed join is ignored (presence is only shown).
    QCoro::Task<> join();
    // Leaves the first time.
    QCoro::Task<> leave();
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() { return channel_->watchUserPresences(); }

    bool isJoined() const { return joined_; }
    bool isLeft() const { return left_; }
    const QString& topic() const { return channel_->topic(); }

private:
    std::shared_ptr<QuillaneChannel> channel_;
    bool joined_ = false;
    bool left_ = false;
};

}  // namespace quillane
