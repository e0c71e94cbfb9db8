/*
 * Adapts a Phoenix client channel to the QuillaneChannel interface, so that callers such as
 * MissingEventsFetcher can join, push and listen without handling Phoenix types. Topic and join
 * state are read from the wrapped channel on each call rather than copied here. Presence tracking
 * comes from a replaceable factory, and refused pushes are told to one optional listener.
 */
#pragma once

#include "kit/phoenix/phoenix_channel.h"
#include "kit/phoenix/phoenix_presence.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <functional>
#include <memory>

namespace quillane {

// A channel of the Phoenix client in the server engine.
class PhoenixQuillaneChannel final : public QuillaneChannel {
public:
    using PresenceFactory = std::function<std::shared_ptr<kit::PhoenixPresence>(std::shared_ptr<kit::PhoenixChannel>)>;
    // The client's own presence tracker.
    static PresenceFactory defaultPresenceFactory();

    // The channel must not be null: topic() and isJoined() dereference it unchecked. Leaving out
    // the factory selects the default one, but an empty function passed explicitly is stored as it
    // is.
    PhoenixQuillaneChannel(std::shared_ptr<kit::PhoenixChannel> channel, std::shared_ptr<ErrorReportingService> errorReporting,
                           PresenceFactory presenceFactory = defaultPresenceFactory())
        : channel_(std::move(channel)),
          errorReporting_(std::move(errorReporting)),
          presenceFactory_(std::move(presenceFactory)) {}

    const QString& topic() const override { return channel_->topic(); }
    bool isJoined() const { return channel_->isJoined(); }
    QCoro::Task<kit::Json> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<QuillaneChannelPushResponse> push(QString event, kit::Json payload,
                                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    kit::Stream<kit::Json> watch(const QString& eventName) override;
    // MissingEventsFetcher subscribes here before it pushes its request, and parses the bytes
    // directly into protobuf messages.
    kit::Stream<QByteArray> watchText(const QString& eventName) override;
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() override;
    // Told the event name of each push refused for good before it was sent (too large).
    void setRefusalListener(std::function<void(const QString& event)> listener) { refused_ = std::move(listener); }

private:
    QCoro::Task<QuillaneChannelPushResponse> mapResponse(QCoro::Task<kit::PhoenixReply> reply);
    void logUnknownResponse(const kit::PhoenixReply& reply);

    std::shared_ptr<kit::PhoenixChannel> channel_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    PresenceFactory presenceFactory_;
    // Empty until setRefusalListener() is called, and calling an empty std::function throws;
    // setting another listener replaces the earlier one.
    std::function<void(const QString& event)> refused_;
};

}  // namespace quillane
