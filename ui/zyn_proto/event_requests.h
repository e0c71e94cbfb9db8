#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The request messages, built with the content every channel expects: one entry per resource
// with its sequence id only when the client holds one, and the stream and batch flags set.
// Callers include the message header of the domain they use.

namespace quillane {
namespace tasks {
class RequestTasksEvents;
}
namespace boxes {
class RequestBoxesEvents;
class Options;
}  // namespace boxes
namespace lists {
class RequestListsEvents;
}
namespace sidebars {
class RequestSidebarEvents;
}
namespace updates {
class RequestUpdatesEvents;
}
namespace account {
class RequestAccountEvents;
}
namespace teams {
class RequestTeamsEvents;
}
namespace attachments {
class RequestAttachmentsEvents;
}
namespace delta_documents {
class StartSyncStream;
}
namespace collaborators {
class RequestUpdates;
}
}  // namespace quillane

namespace zyn {

// A resource whose events are asked for: its id and the newest sequence id the client holds.
// A sequence id that does not fit the 32-bit field fails with kit::ArgumentError.
struct EventRequestEntry {
  std::string id;
  std::optional<std::int64_t> sequenceId;

  bool operator==(const EventRequestEntry&) const = default;
};

using EventRequestEntries = std::span<const EventRequestEntry>;

// The sync stream's "since" when the client holds no delta document yet.
inline constexpr char kSyncStreamEpoch[] = "2000-01-01T00:00:00.000Z";

quillane::tasks::RequestTasksEvents requestTasksEvents(EventRequestEntries tasks, bool extend);
quillane::boxes::RequestBoxesEvents requestBoxesEvents(EventRequestEntries boxes);
// The join parameters of the boxes channel.
quillane::boxes::Options boxesJoinOptions();
quillane::lists::RequestListsEvents requestListsEvents(EventRequestEntries lists,
                                                       bool extend = false);
quillane::sidebars::RequestSidebarEvents requestSidebarEvents(
    std::optional<std::int64_t> sequenceId);
quillane::updates::RequestUpdatesEvents requestUpdatesEvents(EventRequestEntries updates,
                                                             bool extend = false);
// sequenceId is set only when exactly one reference is given and it has a sequence id.
quillane::account::RequestAccountEvents requestAccountEvents(EventRequestEntries account);
quillane::teams::RequestTeamsEvents requestTeamsEvents(EventRequestEntries teams,
                                                       bool extend = false);
quillane::attachments::RequestAttachmentsEvents requestAttachmentsEvents(
    EventRequestEntries attachments, bool extend = false);
// timestamp: the latest stored delta-document time (UTC ISO 8601), kSyncStreamEpoch when none.
quillane::delta_documents::StartSyncStream startSyncStream(const std::vector<std::string>& uuids,
                                                           std::optional<std::string> timestamp);
quillane::collaborators::RequestUpdates requestCollaboratorUpdates(
    std::optional<std::string> timestamp);

}  // namespace zyn
