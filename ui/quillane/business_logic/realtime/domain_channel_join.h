#pragma once

#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

// The join state of one domain's channel. Joins that overlap share one join; a refused join
// leaves the channel again quietly, so the next join joins anew (never two channels of one
// topic on the socket, never a held channel that did not join); a release (the domain's leave)
// wins over a join still under way.
class DomainChannelJoin {
public:
    DomainChannelJoin() = default;
    DomainChannelJoin(const DomainChannelJoin&) = delete;
    DomainChannelJoin& operator=(const DomainChannelJoin&) = delete;
    ~DomainChannelJoin();

    // Completes once the channel of `topic` has joined; `onJoined` runs once per completed join,
    // before any waiter resumes. A refused join fails every caller waiting for it.
    QCoro::Task<> join(QuillaneUserSocket& socket, QString topic, std::function<void()> onJoined);
    // Forgets the channel (joined or joining) and gives it back for the caller to leave.
    std::shared_ptr<QuillaneChannel> release();

    bool joined() const { return joined_; }
    // The held channel once joined, else nullptr.
    std::shared_ptr<QuillaneChannel> channel() const { return joined_ ? channel_ : nullptr; }

private:
    struct InFlight;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<InFlight> joining_;
    bool joined_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
