/*
 * Turns a stored job name and its JSON arguments back into a runnable job through the factories in
 * kinds_. The name is checked first, so another job's arguments are never inspected and never
 * throw here.
 */
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/utils/ulid.h"

namespace quillane {

std::shared_ptr<Job> SendEventJobReviver::revive(const QString& name, const kit::Json& arguments) const {
    if (name != kSendEventToServerJobName) return nullptr;
    const auto textOrNull = [&](const char* key) -> std::optional<QString> {
        // A missing key and a value that is not a string both count as absent, so the null jobId
        // of a job without a debug log id reads back as nullopt.
        if (!arguments.contains(key) || !arguments[key].is_string()) return std::nullopt;
        return arguments[key].get<QString>();
    };
    // A row stored before ULIDs were kept gets a new one; the server cannot recognise its resend.
    const auto ulid = textOrNull("eventUlid").value_or(UlidGenerator::create());
    const auto jobId = textOrNull("jobId");
    const auto kind = textOrNull("kind");
    // Unlike the two ids, kind and event have no fallback: the first selects the factory and the
    // second is its input.
    if (!kind) {
        throw kit::CheckedFromJsonException(QStringLiteral("SendEventToServerJob"), QStringLiteral("kind"),
                                            QStringLiteral("Expected a text"));
    }
    if (!arguments.contains("event") || !arguments["event"].is_object()) {
        throw kit::CheckedFromJsonException(QStringLiteral("SendEventToServerJob"), QStringLiteral("event"),
                                            QStringLiteral("Expected an object"));
    }
    auto it = kinds_.find(*kind);
    if (it == kinds_.end()) throw kit::StateError(QStringLiteral("Cannot revive event. Kind: %1.").arg(*kind));
    return it->second(arguments["event"], ulid, jobId);
}

}  // namespace quillane
