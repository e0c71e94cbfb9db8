#pragma once

#include "ui/quillane/database/user.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QString>

#include <optional>

#include <vector>

namespace kit {
class SqlDatabase;
}

namespace quillane {

// A user's row as it crosses the IPC: the codec map that jsonToIpcValue(user.toJson()) gives,
// entry for entry and in the same order, made without the JSON document in between.
IpcValue userToIpcValue(const User& user);
IpcValue usersToIpcValue(const std::vector<User>& users);

// The rows of a list of user maps, as User::fromJson reads each from ipcValueToJson(value).
// Well-formed maps are read where they lie; anything else takes that reading, so a malformed
// answer fails exactly as it does there. `name` is the value's name in the error.
std::vector<User> usersFromIpcValue(const IpcValue& value, const QString& name);

// The users table's rows of a query of whole rows (SELECT *) written straight to the standard
// codec's bytes of the list usersToIpcValue gives for User::fromRow of each (the bytes
// StandardMethodCodec::encode_message writes for it): texts copied once from SQLite's UTF-8, the
// update time read and written again as User does. None when a row holds what only that
// reading handles alike (a NULL, a value of another type, invalid UTF-8, an unknown status or
// date text), so the caller can take it.
std::optional<IpcBytes> encodeUsersRows(kit::SqlDatabase& database, const QString& sql);

// The users of a list's encoded bytes (one standard codec value) read straight from them, for
// bytes exactly as usersToIpcValue's list encodes: user maps of the eight entries in their
// order, valid UTF-8, a known status and a readable time. None for anything else, which
// usersFromIpcValue of the decoded value reads as it always did.
std::optional<std::vector<User>> usersFromEncoded(panecraft::ByteView bytes);

}  // namespace quillane
