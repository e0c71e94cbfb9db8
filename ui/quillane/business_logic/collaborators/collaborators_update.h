#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/user.h"

#include <QString>

#include <vector>

namespace quillane {

// The current state of some people and some teams the signed-in user shares with, as one
// "Updates" message of the collaborators channel carries it; written over the local rows.
struct CollaboratorsUpdate {
    std::vector<User> users;
    std::vector<CollaboratorTeam> collaboratorTeams;

    friend bool operator==(const CollaboratorsUpdate&, const CollaboratorsUpdate&) = default;
    // {"users": [row JSON...], "collaboratorTeams": [row JSON...]}, the form that crosses the IPC.
    kit::Json toJson() const;
    static CollaboratorsUpdate fromJson(const kit::Json& json);
    // "CollaboratorsUpdate{users: <list>, collaboratorTeams: <list>}".
    QString toString() const;
};

// Reads the proto3 JSON of an "Updates" message (a join reply, an "Updates" event or a request
// reply); keys the message does not define are ignored. Every person becomes a users row
// updated now (the since point of the next request), every team a collaborator-teams row, both
// in the message's order. A person whose status this app has no row status for (REMOVED) is
// left out with a warning, so one such person does not keep the rest from being written; a team
// of an unknown status fails the whole update with an argument error "collaboratorTeamStatus".
CollaboratorsUpdate decodeCollaboratorsUpdate(const kit::Json& payload);

}  // namespace quillane
