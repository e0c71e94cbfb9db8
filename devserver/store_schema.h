#pragma once

#include "kit/sql/sql_database.h"

#include <QString>

#include <memory>

namespace devserver {

// Opens (creating when missing) the server's SQLite file and brings its tables up to date.
// Two processes may hold it at once (the server and a "token" command), so writers wait for
// each other instead of failing.
std::unique_ptr<kit::SqlDatabase> openStore(const QString& path);

inline constexpr char kStoreFileName[] = "devserver.sqlite";

}  // namespace devserver
