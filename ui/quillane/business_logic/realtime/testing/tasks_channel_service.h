/*
 * Turns test events into task JSON and back over one channel. A success reply to a push becomes a
 * small note merged into the stream that also carries the live channel events, so a listener of
 * watchEvents learns sequence ids from the same place. Live and fetched tasks are both decoded by
 * fromTaskJson. The joined_ flag ties join and leave to requestEvents, which refuses to run
 * without it; sendEvent doesn't consult it.
 */
#pragma once

// A complete domain service for the sync core's test event union over the stand-in backend's
// "tasks:<user id>" topic, shared by the end-to-end tests and the send benchmark.
#include "kit/async/publish_subject.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/event_sourcing/tests/test_event.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/utils/ulid.h"

namespace quillane::testing {

// Absent fields are tolerated: a missing uuid or title gives empty text, and a missing sequenceId
// or actorUuid leaves the event's default.
inline TestEvent fromTaskJson(const kit::Json& task) {
    TestEvent e;
    e.uuid = task.value("uuid", std::string()).c_str();
    if (task.contains("sequenceId")) e.seq = task["sequenceId"].get<std::int64_t>();
    if (task.contains("actorUuid")) e.actorId = task["actorUuid"].get<QString>();
    e.title = task.contains("taskTitleChanged") ? task["taskTitleChanged"].value("title", std::string()).c_str() : "";
    return e;
}

// The test union's domain service over the tasks topic: title changes travel as task events,
// each success reply comes back on the incoming stream as a sequence-id note, and missing events
// are fetched with "RequestTasksEvents".
class TasksTestService final : public EventSourcingService<TestEvent> {
public:
    TasksTestService(PhoenixQuillaneUserSocket& socket, QString userId, std::shared_ptr<ErrorReportingService> errors)
        : channel_(socket.channel(QStringLiteral("tasks:") + userId)), errors_(std::move(errors)) {}

    std::vector<std::vector<EventReference>> requests;

    QCoro::Task<> join() override {
        co_await channel_->join();
        joined_ = true;
    }
    QCoro::Task<> leave() override {
        // Cleared before the wait, so a request made while the leave is under way already fails.
        // join does the reverse and sets it after its wait, so a join that throws doesn't mark the
        // service as joined.
        joined_ = false;
        co_await channel_->leave();
    }
    kit::Stream<TestEvent> watchEvents() override {
        return kit::merge(std::vector<kit::Stream<TestEvent>>{
            kit::map(channel_->watch(QStringLiteral("TaskEvent")), fromTaskJson), sequenceIds_.stream()});
    }
    QCoro::Task<EventResponse> sendEvent(TestEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) override {
        kit::Json payload = kit::Json::object();
        payload["uuid"] = event.uuid;
        payload["ulid"] = ulid;
        payload["taskTitleChanged"] = kit::Json::object();
        payload["taskTitleChanged"]["title"] = event.title;
        auto reply = co_await channel_->push(QStringLiteral("TaskEvent"), std::move(payload), timeout);
        auto response = eventResponseOf(reply);
        // A reply payload of {"success": {"sequenceId": 7}} gives a note with the event's uuid and
        // 7. It is added before co_return, so it enters the stream before the sender has its
        // response; any other reply adds no note.
        if (auto* ok = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            TestEvent note{event.uuid, ok->payload["success"]["sequenceId"].get<std::int64_t>()};
            note.sequenceIdOnly = true;
            sequenceIds_.add(note);
        }
        co_return response;
    }
    QCoro::Task<std::vector<TestEvent>> requestEvents(std::vector<EventReference> refs, bool extend) override {
        // Checked first, so a refused request leaves no entry in `requests`.
        if (!joined_) throw RequestEventsFailedChannelNotJoined();
        requests.push_back(refs);
        kit::Json tasks = kit::Json::array();
        for (const auto& r : refs) {
            kit::Json entry = kit::Json::object();
            entry["taskUuid"] = r.uuid;
            // The key is left out, not sent as null, when the reference has no id: references a
            // with 3 and b with none give [{"taskUuid": a, "sequenceId": 3}, {"taskUuid": b}].
            if (r.sequenceId) entry["sequenceId"] = *r.sequenceId;
            tasks.push_back(entry);
        }
        kit::Json request = kit::Json::object();
        request["tasks"] = std::move(tasks);
        request["extend"] = extend;
        MissingEventsFetcher<TestEvent> fetcher(TestEvent::baseName(), errors_);
        MissingEventsFetcher<TestEvent>::Mapper mapper = [](const kit::Json& e) { return fromTaskJson(e.at("taskEvent")); };
        auto fetched = co_await fetcher.perform(*channel_, mapper, std::move(request), QString::fromLatin1("RequestTasksEvents"));
        co_return fetched;
    }

private:
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<ErrorReportingService> errors_;
    bool joined_ = false;
    kit::PublishSubject<TestEvent> sequenceIds_;
};

}  // namespace quillane::testing
