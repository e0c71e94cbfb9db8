#pragma once

#include <QString>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

namespace devserver {

// How one payload member of an event changes who may see the resource.
struct AccessRule {
    // adoptChild / releaseChild: the named resource of `childKind` becomes (stops being) part of
    // this one, so whoever sees this resource sees it too (tasks and sublists in a list).
    enum class Effect { grantUser, revokeUser, grantTeam, revokeTeam, ownership, adoptChild, releaseChild };
    std::string member;  // the payload member of the event's one-of ("task_access_granted")
    std::string field;   // the field of that member holding the id(s) ("user_uuid")
    Effect effect;
    const char* childKind = nullptr;
};

// One event-sourced domain of the realtime socket: its topic kind, its event and request
// messages and how they name resources.
struct Domain {
    QString kind;                                      // "tasks": topic "tasks:<user id>"
    const google::protobuf::Descriptor* event;         // pushed and broadcast under its name
    std::string idField;                               // resource id field; empty: the user
    bool perUser;                                      // resources belong to one user only
    const google::protobuf::Descriptor* request;       // the missing-events request
    std::string requestEntries;                        // repeated entry field; empty: one sequence_id
    std::string requestEntryId;                        // id field of an entry
    std::string streamMember;                          // member of StreamEvent carrying the event
    bool sendsAccessDenied;
    std::vector<AccessRule> accessRules;

    std::string eventName() const { return event->name(); }
    std::string requestName() const { return request->name(); }
};

const std::vector<Domain>& domains();
const Domain* domainByKind(const QString& kind);

std::unique_ptr<google::protobuf::Message> newMessage(const google::protobuf::Descriptor* type);

// Reflection helpers over messages whose fields are looked up by proto name.
QString stringField(const google::protobuf::Message& message, const std::string& field);
void setStringField(google::protobuf::Message& message, const std::string& field, const QString& value);
void setUint32Field(google::protobuf::Message& message, const std::string& field, quint32 value);
bool hasField(const google::protobuf::Message& message, const std::string& field);
// The values of a string field of the set payload member `member` (one for a singular field).
std::vector<QString> memberStrings(const google::protobuf::Message& event, const std::string& member,
                                   const std::string& field);
// The name of the event's set payload member, empty when none is set.
std::string setMember(const google::protobuf::Message& event);

}  // namespace devserver
