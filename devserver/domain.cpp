/*
 * Builds the fixed table that describes each event-sourced domain of the socket, and reads and
 * writes protobuf messages by field name so that one code path can serve them all. The table is
 * built on the first call to domains() and then shared; domainByKind() hands out pointers into it.
 * The event channel picks a row by topic kind, creates an empty message of the row's type, fills
 * it from JSON and asks for fields by the names the row holds. Those names are plain strings, so a
 * misspelt one still compiles, and the readers here treat it as an absent field.
 */
#include "devserver/domain.h"

#include "ui/zyn_proto/proto/account/actions.pb.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/attachments/actions.pb.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/proto/boxes/actions.pb.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/lists/actions.pb.h"
#include "ui/zyn_proto/proto/lists/events.pb.h"
#include "ui/zyn_proto/proto/sidebars/actions.pb.h"
#include "ui/zyn_proto/proto/sidebars/events.pb.h"
#include "ui/zyn_proto/proto/tasks/actions.pb.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto/teams/actions.pb.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/updates/actions.pb.h"
#include "ui/zyn_proto/proto/updates/events.pb.h"

#include <google/protobuf/reflection.h>

namespace devserver {
namespace gp = google::protobuf;
using Effect = AccessRule::Effect;

namespace {

// The payload members and the user field are parameters because the protos differ: tasks prefix
// theirs with "task_", and attachments name several users at once in "user_uuids". The team and
// ownership members are spelled alike in all three domains that use this.
std::vector<AccessRule> sharingRules(const char* userGranted, const char* userRevoked, const char* userField) {
    return {{userGranted, userField, Effect::grantUser},
            {userRevoked, userField, Effect::revokeUser},
            {"team_access_granted", "team_uuid", Effect::grantTeam},
            {"team_access_revoked", "team_uuid", Effect::revokeTeam},
            {"ownership_changed", "owner_uuid", Effect::ownership}};
}

// Rows are filled by position, in the order Domain declares its fields. Several neighbouring
// fields are strings, so swapping two of them compiles without complaint.
std::vector<Domain> makeDomains() {
    std::vector<Domain> all;
    auto taskRules = sharingRules("task_access_granted", "task_access_revoked", "user_uuid");
    taskRules.push_back({"subtask_added", "subtask_uuid", Effect::adoptChild, "tasks"});
    taskRules.push_back({"subtask_removed", "subtask_uuid", Effect::releaseChild, "tasks"});
    taskRules.push_back({"attachment_added", "attachment_uuid", Effect::adoptChild, "attachments"});
    taskRules.push_back({"attachment_removed", "attachment_uuid", Effect::releaseChild, "attachments"});
    all.push_back({"tasks", quillane::tasks::TaskEvent::descriptor(), "uuid", false,
                   quillane::tasks::RequestTasksEvents::descriptor(), "tasks", "task_uuid", "task_event", true,
                   taskRules});
    auto listRules = sharingRules("access_granted", "access_revoked", "user_uuid");
    // A list can belong to a team from its first event. For a "created" without a team_uuid,
    // memberStrings() finds no value, so there is no team to grant.
    listRules.push_back({"created", "team_uuid", Effect::grantTeam});
    listRules.push_back({"subtask_added", "subtask_uuid", Effect::adoptChild, "tasks"});
    listRules.push_back({"subtask_removed", "subtask_uuid", Effect::releaseChild, "tasks"});
    listRules.push_back({"sublist_added", "sublist_uuid", Effect::adoptChild, "lists"});
    listRules.push_back({"sublist_removed", "sublist_uuid", Effect::releaseChild, "lists"});
    listRules.push_back({"attachment_added", "attachment_uuid", Effect::adoptChild, "attachments"});
    listRules.push_back({"attachment_removed", "attachment_uuid", Effect::releaseChild, "attachments"});
    all.push_back({"lists", quillane::lists::Event::descriptor(), "uuid", false,
                   quillane::lists::RequestListsEvents::descriptor(), "lists", "list_uuid", "list_event", true,
                   listRules});
    all.push_back({"attachments", quillane::attachments::Event::descriptor(), "uuid", false,
                   quillane::attachments::RequestAttachmentsEvents::descriptor(), "attachments",
                   "attachment_uuid", "attachment_event", true,
                   sharingRules("access_granted", "access_revoked", "user_uuids")});
    // A team's members are the users granted on the team; they see what is shared with it.
    all.push_back({"teams", quillane::teams::Event::descriptor(), "uuid", false,
                   quillane::teams::RequestTeamsEvents::descriptor(), "teams", "team_uuid", "team_event", true,
                   {{"created", "member_uuids", Effect::grantUser},
                    {"member_invited", "account_uuid", Effect::grantUser},
                    {"invite_accepted", "account_uuid", Effect::grantUser},
                    {"member_removed", "account_uuid", Effect::revokeUser}}});
    // Being per user, a missing-events request also covers the user's boxes it does not name, even
    // without the "extend" flag.
    all.push_back({"boxes", quillane::boxes::Event::descriptor(), "box_id", true,
                   quillane::boxes::RequestBoxesEvents::descriptor(), "boxes", "box_id", "box_event", false, {}});
    // With no entry field, the request carries a single sequence_id, which is applied to the
    // user's own aggregate.
    all.push_back({"sidebar", quillane::sidebars::Event::descriptor(), "uuid", true,
                   quillane::sidebars::RequestSidebarEvents::descriptor(), "", "", "sidebar_event", false, {}});
    // The empty id field lets an event through without a resource id; the user stands in for it.
    all.push_back({"account", quillane::account::Event::descriptor(), "", true,
                   quillane::account::RequestAccountEvents::descriptor(), "", "", "account_event", false, {}});
    all.push_back({"updates", quillane::updates::Event::descriptor(), "uuid", true,
                   quillane::updates::RequestUpdatesEvents::descriptor(), "updates", "uuid", "update_event", true,
                   {}});
    return all;
}

const gp::FieldDescriptor* field(const gp::Message& message, const std::string& name) {
    return message.GetDescriptor()->FindFieldByName(name);
}

}  // namespace

const std::vector<Domain>& domains() {
    // Built once and never changed, so addresses of rows stay valid. Deferred replies rely on
    // this: they keep a Domain pointer until after the answer is sent.
    static const std::vector<Domain> all = makeDomains();
    return all;
}

const Domain* domainByKind(const QString& kind) {
    for (const auto& domain : domains())
        if (domain.kind == kind) return &domain;
    // Null is an ordinary result: "collaborators" and "delta-documents" topics have no row and are
    // handled separately. The event channel dereferences the lookups of "updates", "account" and
    // "teams" directly, so those kinds must stay in the table.
    return nullptr;
}

// The factory keeps the prototype; New() makes a separate empty message that the caller owns. The
// type must be one compiled into the program.
std::unique_ptr<gp::Message> newMessage(const gp::Descriptor* type) {
    return std::unique_ptr<gp::Message>(gp::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

QString stringField(const gp::Message& message, const std::string& name) {
    const auto* f = field(message, name);
    // An absent, repeated or non-text field reads as empty, the same as an unset one. The type
    // check must come first, since reflection aborts on a mismatched getter.
    if (!f || f->is_repeated() || f->cpp_type() != gp::FieldDescriptor::CPPTYPE_STRING) return {};
    return QString::fromStdString(message.GetReflection()->GetString(message, f));
}

void setStringField(gp::Message& message, const std::string& name, const QString& value) {
    // An unknown name is ignored, but a known one must be a singular string field, because only
    // existence is checked here.
    if (const auto* f = field(message, name)) message.GetReflection()->SetString(&message, f, value.toStdString());
}

void setUint32Field(gp::Message& message, const std::string& name, quint32 value) {
    if (const auto* f = field(message, name)) message.GetReflection()->SetUInt32(&message, f, value);
}

bool hasField(const gp::Message& message, const std::string& name) {
    const auto* f = field(message, name);
    // For a field without explicit presence, a value equal to the default, such as 0, counts as
    // not set.
    return f && !f->is_repeated() && message.GetReflection()->HasField(message, f);
}

std::string setMember(const gp::Message& event) {
    const auto* descriptor = event.GetDescriptor();
    // Counts only real one-ofs. Each proto3 "optional" field has a synthetic one-of of its own,
    // which would otherwise be reported as the payload member.
    for (int i = 0; i < descriptor->real_oneof_decl_count(); ++i) {
        if (const auto* set = event.GetReflection()->GetOneofFieldDescriptor(event, descriptor->oneof_decl(i)))
            return set->name();
    }
    return {};
}

std::vector<QString> memberStrings(const gp::Message& event, const std::string& member, const std::string& name) {
    const auto* memberField = field(event, member);
    if (!memberField || memberField->cpp_type() != gp::FieldDescriptor::CPPTYPE_MESSAGE ||
        !event.GetReflection()->HasField(event, memberField))
        return {};
    const gp::Message& payload = event.GetReflection()->GetMessage(event, memberField);
    const auto* f = field(payload, name);
    if (!f || f->cpp_type() != gp::FieldDescriptor::CPPTYPE_STRING) return {};
    const auto* reflection = payload.GetReflection();
    std::vector<QString> values;
    // A repeated field with two ids gives two values; a singular one gives one value, or none when
    // unset.
    if (f->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(payload, f); ++i)
            values.push_back(QString::fromStdString(reflection->GetRepeatedString(payload, f, i)));
    } else if (reflection->HasField(payload, f)) {
        values.push_back(QString::fromStdString(reflection->GetString(payload, f)));
    }
    return values;
}

}  // namespace devserver
