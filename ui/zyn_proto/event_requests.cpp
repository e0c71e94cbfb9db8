#include "ui/zyn_proto/event_requests.h"

#include "ui/zyn_proto/checked_int.h"
#include "ui/zyn_proto/proto/account/actions.pb.h"
#include "ui/zyn_proto/proto/attachments/actions.pb.h"
#include "ui/zyn_proto/proto/boxes/actions.pb.h"
#include "ui/zyn_proto/proto/collaborators/actions.pb.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto/lists/actions.pb.h"
#include "ui/zyn_proto/proto/sidebars/actions.pb.h"
#include "ui/zyn_proto/proto/tasks/actions.pb.h"
#include "ui/zyn_proto/proto/teams/actions.pb.h"
#include "ui/zyn_proto/proto/updates/actions.pb.h"

namespace zyn {
namespace {

constexpr char kSequenceId[] = "sequenceId";

// Adds one entry per resource, with its id and, only when known, its sequence id.
template <class Add, class SetId>
void addEntries(EventRequestEntries entries, Add add, SetId setId) {
  for (const EventRequestEntry& entry : entries) {
    auto* out = add();
    setId(*out, entry.id);
    if (entry.sequenceId) out->set_sequence_id(checkedUint32(*entry.sequenceId, kSequenceId));
  }
}

}  // namespace

quillane::tasks::RequestTasksEvents requestTasksEvents(EventRequestEntries tasks, bool extend) {
  using Message = quillane::tasks::RequestTasksEvents;
  Message request;
  addEntries(
      tasks, [&] { return request.add_tasks(); },
      [](auto& entry, const std::string& id) { entry.set_task_uuid(id); });
  request.set_extend(extend);
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::boxes::RequestBoxesEvents requestBoxesEvents(EventRequestEntries boxes) {
  using Message = quillane::boxes::RequestBoxesEvents;
  Message request;
  addEntries(
      boxes, [&] { return request.add_boxes(); },
      [](auto& entry, const std::string& id) { entry.set_box_id(id); });
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::boxes::Options boxesJoinOptions() {
  quillane::boxes::Options options;
  options.set_use_snapshot(true);
  return options;
}

quillane::lists::RequestListsEvents requestListsEvents(EventRequestEntries lists, bool extend) {
  using Message = quillane::lists::RequestListsEvents;
  Message request;
  addEntries(
      lists, [&] { return request.add_lists(); },
      [](auto& entry, const std::string& id) { entry.set_list_uuid(id); });
  request.set_extend(extend);
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::sidebars::RequestSidebarEvents requestSidebarEvents(
    std::optional<std::int64_t> sequenceId) {
  quillane::sidebars::RequestSidebarEvents request;
  if (sequenceId) request.set_sequence_id(checkedUint32(*sequenceId, kSequenceId));
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::updates::RequestUpdatesEvents requestUpdatesEvents(EventRequestEntries updates,
                                                             bool extend) {
  using Message = quillane::updates::RequestUpdatesEvents;
  Message request;
  request.set_extend(extend);
  addEntries(
      updates, [&] { return request.add_updates(); },
      [](auto& entry, const std::string& id) { entry.set_uuid(id); });
  request.set_use_batches(true);
  return request;
}

quillane::account::RequestAccountEvents requestAccountEvents(EventRequestEntries account) {
  quillane::account::RequestAccountEvents request;
  if (account.size() == 1 && account.front().sequenceId) {
    request.set_sequence_id(checkedUint32(*account.front().sequenceId, kSequenceId));
  }
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::teams::RequestTeamsEvents requestTeamsEvents(EventRequestEntries teams, bool extend) {
  using Message = quillane::teams::RequestTeamsEvents;
  Message request;
  addEntries(
      teams, [&] { return request.add_teams(); },
      [](auto& entry, const std::string& id) { entry.set_team_uuid(id); });
  request.set_extend(extend);
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::attachments::RequestAttachmentsEvents requestAttachmentsEvents(
    EventRequestEntries attachments, bool extend) {
  using Message = quillane::attachments::RequestAttachmentsEvents;
  Message request;
  addEntries(
      attachments, [&] { return request.add_attachments(); },
      [](auto& entry, const std::string& id) { entry.set_attachment_uuid(id); });
  request.set_extend(extend);
  request.set_use_stream(true);
  request.set_use_batches(true);
  return request;
}

quillane::delta_documents::StartSyncStream startSyncStream(const std::vector<std::string>& uuids,
                                                           std::optional<std::string> timestamp) {
  quillane::delta_documents::StartSyncStream request;
  for (const std::string& uuid : uuids) request.add_uuids(uuid);
  request.set_timestamp(timestamp ? std::move(*timestamp) : std::string(kSyncStreamEpoch));
  request.set_use_batches(true);
  return request;
}

quillane::collaborators::RequestUpdates requestCollaboratorUpdates(
    std::optional<std::string> timestamp) {
  quillane::collaborators::RequestUpdates request;
  if (timestamp) request.set_timestamp(std::move(*timestamp));
  return request;
}

}  // namespace zyn
