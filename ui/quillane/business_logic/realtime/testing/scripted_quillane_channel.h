#pragma once

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <map>
#include <utility>
#include <vector>

namespace quillane::testing {

// A channel whose incoming messages and push reply the test produces: every push waits for
// `reply`, and send() delivers a server message to the listeners of its event.
class ScriptedQuillaneChannel : public QuillaneChannel {
public:
    explicit ScriptedQuillaneChannel(QString topic) : topic_(std::move(topic)) {}

    std::map<QString, kit::PublishSubject<kit::Json>> incoming;
    std::vector<std::pair<QString, kit::Json>> pushes;
    kit::Completer<QuillaneChannelPushResponse> reply;

    const QString& topic() const override { return topic_; }
    QCoro::Task<kit::Json> join() override { co_return kit::Json::object(); }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<QuillaneChannelPushResponse> push(QString event, kit::Json payload, std::optional<std::chrono::milliseconds>) override {
        pushes.emplace_back(event, payload);
        auto answer = reply.future();
        co_return co_await std::move(answer);
    }
    kit::Stream<kit::Json> watch(const QString& eventName) override { return incoming[eventName].stream(); }
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() override { return kit::Stream<std::vector<UserPresenceData>>::never(); }

    void send(const char* event, kit::Json message) { incoming[QString::fromLatin1(event)].add(std::move(message)); }

private:
    QString topic_;
};

}  // namespace quillane::testing
