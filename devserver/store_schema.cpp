#include "devserver/store_schema.h"

namespace devserver {
namespace {

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  uuid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  first_name TEXT,
  last_name TEXT,
  status TEXT NOT NULL,
  registered INTEGER NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY,
  domain TEXT NOT NULL,
  resource TEXT NOT NULL,
  sequence_id INTEGER NOT NULL,
  ulid TEXT,
  processed_at TEXT NOT NULL,
  actor TEXT NOT NULL,
  payload TEXT NOT NULL,
  UNIQUE(domain, resource, sequence_id));
CREATE UNIQUE INDEX IF NOT EXISTS events_by_ulid ON events(domain, ulid) WHERE ulid IS NOT NULL;
CREATE TABLE IF NOT EXISTS resources(
  domain TEXT NOT NULL,
  resource TEXT NOT NULL,
  owner_kind TEXT NOT NULL,
  owner TEXT NOT NULL,
  PRIMARY KEY(domain, resource));
CREATE TABLE IF NOT EXISTS grants(
  domain TEXT NOT NULL,
  resource TEXT NOT NULL,
  subject_kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  PRIMARY KEY(domain, resource, subject_kind, subject));
CREATE INDEX IF NOT EXISTS grants_by_subject ON grants(subject_kind, subject);
CREATE INDEX IF NOT EXISTS resources_by_owner ON resources(owner_kind, owner, domain, resource);
CREATE TABLE IF NOT EXISTS share_links(
  domain TEXT NOT NULL,
  resource TEXT NOT NULL,
  token TEXT NOT NULL,
  PRIMARY KEY(domain, resource));
CREATE TABLE IF NOT EXISTS favicons(domain TEXT PRIMARY KEY, url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sign_in_codes(
  code_hash TEXT PRIMARY KEY, email TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS password_credentials(
  email TEXT PRIMARY KEY, salt TEXT NOT NULL, iterations INTEGER NOT NULL, hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS meetings(
  uuid TEXT PRIMARY KEY, owner TEXT NOT NULL, list_uuid TEXT NOT NULL, ended INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS document_updates(
  uuid TEXT NOT NULL,
  type TEXT NOT NULL,
  version INTEGER NOT NULL,
  job_uuid TEXT,
  timestamp TEXT NOT NULL,
  timestamp_micros INTEGER NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY(uuid, type, version));
CREATE UNIQUE INDEX IF NOT EXISTS document_updates_by_job ON document_updates(uuid, type, job_uuid)
  WHERE job_uuid IS NOT NULL;
CREATE TABLE IF NOT EXISTS delta_document_state(
  uuid TEXT NOT NULL,
  type TEXT NOT NULL,
  read_model TEXT NOT NULL,
  PRIMARY KEY(uuid, type));
)sql";

}  // namespace

std::unique_ptr<kit::SqlDatabase> openStore(const QString& path) {
    auto db = kit::SqlDatabase::open(path);
    db->select(QStringLiteral("PRAGMA busy_timeout = 10000"));
    db->select(QStringLiteral("PRAGMA journal_mode = WAL"));
    // The access walks of a large account build temporary b-trees of every resource it sees:
    // kept in memory, with room for them in the page cache, they are not written out and read
    // back (which was most of a 100,000-task first sync's cost).
    db->select(QStringLiteral("PRAGMA temp_store = MEMORY"));
    db->select(QStringLiteral("PRAGMA cache_size = -65536"));
    // A large account's catch-up reads its events across the whole file: mapped, its pages are
    // read where they lie instead of copied in by a read call each.
    db->select(QStringLiteral("PRAGMA mmap_size = 1073741824"));
    db->executeScript(QString::fromLatin1(kSchema));
    // A few well-known sites, so that local runs show favicons; tests add their own.
    for (const char* domain : {"github.com", "google.com", "apple.com", "slack.com", "notion.so", "figma.com"}) {
        db->execute(QStringLiteral("INSERT OR IGNORE INTO favicons(domain, url) VALUES (?1, ?2)"),
                    {QString::fromLatin1(domain), QStringLiteral("https://%1/favicon.ico").arg(QLatin1String(domain))});
    }
    return db;
}

}  // namespace devserver
