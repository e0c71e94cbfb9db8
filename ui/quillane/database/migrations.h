#pragma once

namespace kit {
class SqlDatabase;
}

namespace quillane {

class DatabaseErrorReporting;

// Runs the step that brings a file of version fromVersion (96 to 123) to fromVersion + 1,
// against the snapshot of that version, and returns the new version. Any other version fails
// with "Unknown migration from <version>" and changes nothing. The caller provides the
// transaction.
int migrationStep(kit::SqlDatabase& db, int fromVersion);

// Brings an open connection to the current schema: creates a new file (with its version, in one
// transaction; a version-0 file that already holds tables gets the clean slate), upgrades an older one
// step by step (each step with its version in one transaction), rebuilds a newer one or one
// whose upgrade failed, then sets the pragmas of every open and the current version.
void openSchema(kit::SqlDatabase& db, DatabaseErrorReporting* reporter);

// Drops and re-creates every entity of the current schema and writes the current version, in
// one transaction; keeps the jobs table when asked.
void rebuildSchema(kit::SqlDatabase& db, bool keepJobs);

}  // namespace quillane
