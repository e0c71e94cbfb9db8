#include "tests/e2e/device_rig.h"

#include "kit/delta/delta.h"
#include "kit/delta/delta_text.h"
#include "kit/json/json_parse.h"

#include <sqlite3.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quillane::host::e2e {

// Gives the second process the environment of the device's own window, so that both work in the
// same directories. True means that it started and ended within 15 seconds, whatever its exit
// code; one still running then is killed when `second` goes out of scope.
bool openLinkWithASecondStart(Device& device, const QString& program, const QString& link) {
    QProcess second;
    second.setProcessEnvironment(device.app.processEnvironment());
    second.setProcessChannelMode(QProcess::SeparateChannels);
    second.start(program, {link});
    return second.waitForStarted(kTimeoutMs) && second.waitForFinished(15000);
}

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

using devserver::testing::DevServerProcess;

// The last 6000 bytes of the log, or an empty string if the file cannot be opened. The cut counts
// bytes, so the first character may be a broken one if it falls inside a multi-byte sequence.
QString Device::log() const {
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return QString::fromUtf8(all.right(6000));
}

// The printed lines of the present run, then the whole log file. The device must have been
// launched, since launch() is what creates `lines`.
QString Device::wholeLog() const {
    QFile file(logFile());
    const QString errors = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    return lines->transcript() + u'\n' + errors;
}

// Finds the data folder by looking for db.sqlite anywhere under the device's home, and names a
// sibling of it. The result is empty until the database exists; the named file itself is not
// checked, so it may not be there yet.
QString Device::dataFile(const QString& name) const {
    QDirIterator it(runtime.home.path(), {QStringLiteral("db.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).dir().filePath(name) : QString();
}

// Finds the helper through /proc by two marks: the name of its executable and the runtime
// directory in its environment. The second tells the helpers of several devices apart. Returns 0
// when there is none.
pid_t Device::helperPid() const {
    const QByteArray mark = "XDG_RUNTIME_DIR=" + runtime.dir.path().toUtf8();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number) continue;
        // A link that cannot be read gives an empty target, which matches no name, so such
        // processes are passed over.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().section('/', -1) != QLatin1String("zynhelper")) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) continue;
        // The entries in environ are separated by zero bytes. Whole entries are compared, so a
        // runtime directory /tmp/a does not match a process that runs in /tmp/ab.
        if (environ.readAll().split('\0').contains(mark)) return pid;
    }
    return 0;
}

Device::~Device() {
    end_process(app);
    // The helper would leave a second after its last window. The cases that check its leaving
    // wait for it themselves; past the case nothing does, so it is ended at once, as the window
    // is (waiting for it took a second of every case).
    if (const pid_t helper = helperPid()) end_pid(helper);
}

// A line without the prefix gives null. One with the prefix but malformed JSON need not, so a
// caller tests for the type it expects before reading fields, as takeAnswer() does with
// is_object().
json probeJson(const QString& line) {
    static const QString prefix = QStringLiteral("TASK-PROBE ");
    if (!line.startsWith(prefix)) return nullptr;
    return kit::parseJsonOrDiscarded(line.mid(prefix.size()).toStdString());
}

namespace {

// Keeps SQLite's own type of the value, which can differ from row to row within a column. Text and
// blobs both take the default branch and come out as a string that ends at the first zero byte.
json columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, column);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return nullptr;
        default:
            // Copied into a string at once, because SQLite's pointer is good only until the next
            // step on the statement.
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }
}

// Runs the query read-only and hands each row to `row`.
void eachRow(const QString& file, const QString& query, const QString& parameter, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3* db = nullptr;
    // A file that does not open, a query that does not compile and a query without rows all look
    // the same to the caller: `row` is not called.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The application may be writing to the same file, so a locked database is retried for up
        // to 2 seconds.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        // SQLITE_STATIC below makes SQLite keep the pointer instead of a copy, so these bytes must
        // live until the last step.
        const QByteArray bound = parameter.toUtf8();
        // An empty parameter means that nothing is bound. A placeholder left unbound reads as
        // NULL, which `=` never matches.
        if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
            (parameter.isEmpty() || sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC) == SQLITE_OK)) {
            while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
        }
        sqlite3_finalize(statement);
    }
    // Closed after a failed open too, since SQLite can hand out a handle even then.
    sqlite3_close(db);
}

}  // namespace

// The first column of the first row; later rows are stepped through and ignored. Null stands both
// for no row and for a stored NULL, so a test that must tell them apart uses databaseRows().
json databaseValue(const QString& file, const QString& query, const QString& parameter) {
    json value = nullptr;
    bool first = true;
    eachRow(file, query, parameter, [&](sqlite3_stmt* statement) {
        if (first) value = columnValue(statement, 0);
        first = false;
    });
    return value;
}

// Rebuilds a document's body by composing its appended changes, in id order, onto the stored
// contents. Contents `Hi` and one change that retains 2 and inserts `!` give `Hi!`. Null means
// that there is no body to read.
json storedBody(const QString& file, const std::string& parentId) {
    // One statement, so one reading of the file: the row and its appended changes are written
    // and taken out together.
    const json rows = databaseRows(file,
                                   QStringLiteral("SELECT 0, 0, contents FROM delta_documents WHERE parent_id = ?1 UNION ALL "
                                                  "SELECT 1, id, change FROM delta_document_appended_changes WHERE parent_id = ?1 ORDER BY 1, 2"),
                                   QString::fromStdString(parentId));
    // The leading 0 or 1 sorts the contents ahead of the changes. If the contents row is missing,
    // the first row starts with 1 or there is none, and changes alone make no body.
    if (rows.empty() || rows[0][0] != json(0) || !rows[0][2].is_string()) return nullptr;
    const json operations = kit::parseJsonOrDiscarded(rows[0][2].get<std::string>());
    // Without changes the stored JSON goes back as it is, either a bare array or an object with
    // "ops". That is why storedBodyText() accepts both shapes.
    if (rows.size() == 1) return operations;
    try {
        kit::Delta body = kit::Delta::fromJson(operations.is_array() ? operations : operations.value("ops", json::array()));
        for (std::size_t i = 1; i < rows.size(); ++i) body = body.compose(kit::deltaFromJsonText(rows[i][2].get<std::string>()));
        return body.toJson();
    } catch (const std::exception&) {
        // An unreadable part makes the whole body unreadable: a change stored as NULL, for one,
        // throws in get<std::string>() and ends here, rather than giving a body that lacks that
        // change.
        return nullptr;
    }
}

// Joins the text inserts only. An insert that is not a string, such as an embedded object, adds
// nothing, so positions in this text need not agree with positions in the delta. No body gives an
// empty string.
std::string storedBodyText(const QString& file, const std::string& parentId) {
    const json delta = storedBody(file, parentId);
    std::string text;
    if (delta.is_null()) return text;
    for (const auto& op : delta.is_array() ? delta : delta.value("ops", json::array()))
        if (op.value("insert", json()).is_string()) text += op["insert"].get<std::string>();
    return text;
}

// count(*) gives an integer even for zero rows, so anything else means that the query did not run,
// for instance because the table is not there yet; that too counts as 0.
int appendedChangesOf(const QString& file, const std::string& parentId) {
    const json n = databaseValue(file, QStringLiteral("SELECT count(*) FROM delta_document_appended_changes WHERE parent_id = ?"),
                                 QString::fromStdString(parentId));
    return n.is_number_integer() ? n.get<int>() : 0;
}

// One array per row, with the values in the order of the SELECT. No rows give an empty array and
// not null, so the result can be indexed and sized without a check for its type.
json databaseRows(const QString& file, const QString& query, const QString& parameter) {
    json rows = json::array();
    eachRow(file, query, parameter, [&](sqlite3_stmt* statement) {
        json row = json::array();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(columnValue(statement, i));
        rows.push_back(std::move(row));
    });
    return rows;
}

// Runs one statement with its parameters bound as text, the first to ?1, and returns an empty
// string on success or else the reason. The database must exist already, as the open flags do not
// create it.
QString databaseWrite(const QString& file, const QString& statement, const QStringList& parameters) {
    sqlite3* db = nullptr;
    QString error;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* prepared = nullptr;
        // Filled completely before the first bind: the statement keeps pointers to these bytes
        // until it is finalized.
        std::vector<QByteArray> bound;
        for (const QString& p : parameters) bound.push_back(p.toUtf8());
        bool done = sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &prepared, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; i < bound.size() && done; ++i)
            done = sqlite3_bind_text(prepared, int(i + 1), bound[i].constData(), int(bound[i].size()), SQLITE_STATIC) == SQLITE_OK;
        // Only a statement that reaches its end in one step counts as done, as a plain INSERT,
        // UPDATE or DELETE does. One that hands back a row does not.
        done = done && sqlite3_step(prepared) == SQLITE_DONE;
        // Read before the statement is finalized and the connection closed, because the message
        // belongs to the connection and later calls on it may replace it.
        if (!done) error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(prepared);
    } else {
        error = QStringLiteral("cannot open ") + file;
    }
    sqlite3_close(db);
    return error;
}

// GTEST_SKIP returns from here, so without Xvfb the server is not started and the test body does
// not run. TearDown() still does, and finds no devices.
void StandInDevices::SetUp() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    notePhase(QStringLiteral("case:%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name())));
    // The X server, started with the fixture, comes up while the stand-in starts.
    ASSERT_TRUE(server_.start()) << server_.errorString().toStdString();
    notePhase(QStringLiteral("standin"));
    ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
}

void StandInDevices::TearDown() {
    notePhase(QStringLiteral("teardown"));
    // Every window is ended first, then the helpers (as the devices go): a helper ended under a
    // running window would be launched again by it.
    for (auto& device : devices_)
        if (device->app.state() != QProcess::NotRunning) device->app.terminate();
    // The loop above only asks the windows to end and waits for none, so they shut down side by
    // side while this one sees to each in turn.
    for (auto& device : devices_) end_process(device->app);
    notePhase(QStringLiteral("windows-ended"));
    devices_.clear();
    notePhase(QStringLiteral("helpers-ended"));
}

void LoggingStandInDevices::SetUp() {
    // Set before the base SetUp() and removed after the base TearDown(), so that it holds for the
    // whole life of the case's processes and does not reach the next case.
    qputenv("QUILLANE_E2E_LOG_ALL_LOGGERS", "1");
    StandInDevices::SetUp();
}

void LoggingStandInDevices::TearDown() {
    StandInDevices::TearDown();
    qunsetenv("QUILLANE_E2E_LOG_ALL_LOGGERS");
}

// Asks the server for a sign-in mail and takes the link out of the file that appears in its
// outbox. The mail must be there by the time the request is answered, since the folder is listed
// once afterwards. Returns an empty string unless exactly one new mail came.
QString StandInDevices::requestLink(const QString& email) {
    const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
    const QStringList before = outbox.entryList(QDir::Files);
    const auto sent = server_.request("POST", "/send-sign-in-email", DevServerProcess::clientHeaders(),
                                      QByteArray(R"({"email":")") + email.toUtf8() + "\"}");
    EXPECT_EQ(sent.status, 200);
    QStringList mails = outbox.entryList(QDir::Files);
    // Leaves what this request added: with `a` listed before and `a`, `b` after, `b` remains.
    mails.removeIf([&](const QString& m) { return before.contains(m); });
    if (mails.size() != 1) return {};
    QFile mail(outbox.filePath(mails.front()));
    EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
    // The link runs from the first "http" to the next white space. A mail without one gives an
    // empty string.
    return QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
}

// The common last step of each start and restart. An empty `program` means the staged application.
// A process that does not start is recorded as a failure, and the device still gets its line
// reader.
void StandInDevices::launch(Device& device, QProcessEnvironment env, const QString& program, const QStringList& arguments) {
    env.insert("QUILLANE_E2E_TASK_PROBE", "1");
    // The cross-process cases read the window's menu lines too; the benchmarks do not follow
    // the menus, as the application never does outside the tests.
    env.insert("QUILLANE_E2E_MENU_LINES", "1");
    device.app.setProcessEnvironment(env);
    // Standard output stays apart because its lines are what LineReader reads. The log file is
    // opened for appending, so a restarted device keeps the log of its earlier run.
    device.app.setProcessChannelMode(QProcess::SeparateChannels);
    // The processes log a lot on standard error: to a file, so that no pipe fills up.
    device.app.setStandardErrorFile(device.logFile(), QIODevice::Append);
    endsWithTheTest(device.app);
    device.app.start(program.isEmpty() ? QStringLiteral(QUILLANE_STAGED_APP) : program, arguments);
    EXPECT_TRUE(device.app.waitForStarted(kTimeoutMs));
    // A new reader for each run. takeAnswer() remembers its place as a line number, which means
    // nothing among the new reader's lines, so that reading starts over along with it.
    device.lines = std::make_unique<LineReader>(device.app);
    device.readAnswersAfresh();
    notePhase(QStringLiteral("window-started"));
}

// Starts a window that signs itself in through the variables set here. The link is requested
// first, because it has to be in the environment at launch.
Device& StandInDevices::startDevice(const QString& name, const QString& email,
                                    const std::function<void(QProcessEnvironment&)>& session) {
    auto device = std::make_unique<Device>();
    device->name = name;
    const QString link = requestLink(email);
    EXPECT_FALSE(link.isEmpty());
    auto env = standInAppEnvironment(device->runtime, xvfb_.display(), server_.baseUrl());
    env.insert("QUILLANE_E2E_SIGN_IN_EMAIL", email);
    env.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
    env.insert("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT", "1");
    // Called last, so a test can add variables or replace the ones set above.
    if (session) session(env);
    launch(*device, env);
    // devices_ holds pointers, so the returned reference stays good while more devices are added.
    // It ends when TearDown() clears the list.
    devices_.push_back(std::move(device));
    return *devices_.back();
}

// The environment carries none of the sign-in variables, so the window starts without a link to
// follow.
Device& StandInDevices::signedOutDevice(const QString& name) {
    auto device = std::make_unique<Device>();
    device->name = name;
    launch(*device, environmentOf(*device));
    devices_.push_back(std::move(device));
    return *devices_.back();
}

// Registers a device without a process. Its `lines` stays null until launch(), which is why the
// polling loops test the pointer first.
Device& StandInDevices::unstartedDevice(const QString& name) {
    auto device = std::make_unique<Device>();
    device->name = name;
    devices_.push_back(std::move(device));
    return *devices_.back();
}

QProcessEnvironment StandInDevices::environmentOf(const Device& device) const {
    return standInAppEnvironment(device.runtime, xvfb_.display(), server_.baseUrl());
}

Device& StandInDevices::anotherWindow(Device& device, const QString& name) {
    auto window = std::make_unique<Device>();
    window->name = name;
    // The window runs in the runtime of `device`, so the two share its home and its helper. The
    // new Device's own runtime is not the one in use: ask the first device for dataFile() and
    // helperPid().
    launch(*window, standInAppEnvironment(device.runtime, xvfb_.display(), server_.baseUrl()));
    devices_.push_back(std::move(window));
    return *devices_.back();
}

// Ends the window, waits up to 10 seconds for its helper to leave and starts the window again on
// the same home. `whileStopped` therefore runs when neither of the two has the files open. The new
// environment has no sign-in variables, so the window must go on from what it stored.
bool StandInDevices::restartDevice(Device& device, const std::function<void()>& whileStopped) {
    const pid_t helper = device.helperPid();
    end_process(device.app);
    if (helper && !wait_for_exit(helper, 10000)) return false;
    if (whileStopped) whileStopped();
    launch(device, standInAppEnvironment(device.runtime, xvfb_.display(), server_.baseUrl()));
    return device.app.state() != QProcess::NotRunning;
}

// Waits for something the device prints, and unlike until() gives up as soon as its process ends
// and records the failure itself, with transcript and log. The sleep is clamped to 1 to 100 ms:
// with 4950 of 5000 ms gone it is 50. The lower bound matters, as Qt takes -1 as a wait without
// end.
bool StandInDevices::readUntil(Device& device, const std::function<bool()>& found, int timeoutMs, const char* awaited) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // The output of the other devices is taken in as well, so that a condition or a failure
        // message that looks at them sees their latest lines.
        for (auto& d : devices_)
            if (d->lines) d->lines->poll();
        // A test may serve something on this thread meanwhile (a bus name, say).
        QCoreApplication::processEvents();
        if (found()) return true;
        if (device.app.state() == QProcess::NotRunning) break;
        // Until the device writes more (or a tenth of a second, for the other devices' output).
        if (device.app.bytesAvailable() == 0) device.app.waitForReadyRead(int(std::clamp<qint64>(timeoutMs - clock.elapsed(), 1, 100)));
    }
    // Looked at once more, so that a condition met during the last wait still counts.
    if (found()) return true;
    const bool exited = device.app.state() == QProcess::NotRunning;
    ADD_FAILURE() << device.name.toStdString()
                  << (exited ? (device.app.exitStatus() == QProcess::CrashExit
                                    ? " crashed (signal " + std::to_string(device.app.exitCode()) + ") before it printed the awaited "
                                    : " exited with status " + std::to_string(device.app.exitCode()) + " before it printed the awaited ")
                             : std::string(" printed no awaited "))
                  << awaited << ":\n"
                  << device.lines->transcript().toStdString() << "\n--- its log ---\n"
                  << device.log().toStdString();
    return false;
}

// The first matching line of the present run, even one printed before this call. Waiting twice for
// the same text therefore finds the same line twice. Nothing is returned after a timeout or an
// exit, with the failure already recorded by readUntil().
std::optional<QString> StandInDevices::waitLine(Device& device, const std::function<bool(const QString&)>& matches, int timeoutMs) {
    // The lines already read are looked at once; after that only those that come.
    std::optional<QString> line;
    // Lives outside the condition, so each line is tested once however often readUntil() looks.
    qsizetype looked = 0;
    readUntil(
        device,
        [&] {
            for (; !line && looked < device.lines->count(); ++looked)
                if (matches(device.lines->line(looked))) line = device.lines->line(looked);
            return line.has_value();
        },
        timeoutMs, "line");
    return line;
}

// Moves the answers from the new lines into answers_, then hands out the one asked for. If the
// answer to 7 arrives while 8 is awaited, it is kept under 7 and the wait for 8 goes on. Null
// means not yet arrived.
json Device::takeAnswer(int id) {
    for (; answersRead_ < lines->count(); ++answersRead_) {
        json answer = probeJson(lines->line(answersRead_));
        // Probe lines without an integer id are not answers to a command and are passed over here;
        // waitLine() can still find them.
        if (answer.is_object() && answer.contains("id") && answer["id"].is_number_integer())
            answers_.insert_or_assign(answer["id"].get<int>(), std::move(answer));
    }
    const auto found = answers_.find(id);
    if (found == answers_.end()) return nullptr;
    // Taken out and erased, so an answer is handed out once.
    json answer = std::move(found->second);
    answers_.erase(found);
    return answer;
}

// Sends one command and waits for the answer with the same id, which overwrites an "id" given by
// the caller. The result is null after a timeout or an exit, and the failure is then recorded.
json StandInDevices::command(Device& device, json command, int timeoutMs) {
    const int id = device.nextId++;
    command["id"] = id;
    // dump() without indentation writes no line break, and escapes those inside strings, so the
    // command stays one line.
    device.app.write(QByteArray::fromStdString(command.dump()) + "\n");
    device.app.waitForBytesWritten(kTimeoutMs);
    json answer;
    readUntil(device, [&] { return !(answer = device.takeAnswer(id)).is_null(); }, timeoutMs, "answer");
    return answer;
}

// For an address that has no account on the server yet: the window must report that it created
// one. For an account that exists, use nextDevice().
Device& StandInDevices::firstDevice(const QString& name, const QString& email) {
    Device& device = startDevice(name, email);
    EXPECT_TRUE(saw(device, "SIGN-IN account created"));
    EXPECT_TRUE(signedIn(device));
    return device;
}

Device& StandInDevices::nextDevice(const QString& name, const QString& email) {
    Device& device = startDevice(name, email);
    EXPECT_TRUE(saw(device, "SIGN-IN account fetched"));
    EXPECT_TRUE(signedIn(device));
    return device;
}

// Makes an account without a window, by posting the name with the token of a user who is not
// registered yet. Returns the user's id, or an empty string with a failure recorded.
std::string StandInDevices::registeredAccount(const QString& email, const char* firstName, const char* lastName) {
    const auto token = server_.mintUnregisteredToken(email);
    EXPECT_TRUE(token) << email.toStdString();
    if (!token) return {};
    const json name{{"first_name", firstName}, {"last_name", lastName}};
    const int status = server_.request("POST", QStringLiteral("/account"), devserver::testing::DevServerProcess::clientHeaders(token->token),
                                       QByteArray::fromStdString(name.dump()))
                           .status;
    EXPECT_EQ(status, 201) << email.toStdString();
    return status == 201 ? token->userId.toStdString() : std::string();
}

// Also sets userId_, which pushes() and taskEvents() put into their topics, so it has to run
// before them. The id is asked for after the window has created the account.
Device& StandInDevices::firstDeviceOfAlice(const QString& name) {
    Device& device = firstDevice(name, QStringLiteral("alice@example.com"));
    const auto token = server_.mintToken("alice@example.com");
    EXPECT_TRUE(token);
    if (token) userId_ = token->userId.toStdString();
    return device;
}

std::string StandInDevices::userIdOf(const QString& email) {
    const auto token = server_.mintToken(email);
    EXPECT_TRUE(token);
    return token ? token->userId.toStdString() : std::string();
}

StandInDevices::AliceAndBob StandInDevices::aliceAndBobDevices() {
    // Bob's token is minted before his window starts, because nextDevice() expects his account to
    // be fetched and not created.
    std::string bob = userIdOf(QStringLiteral("bob@example.com"));
    Device& alice = firstDeviceOfAlice(QStringLiteral("A"));
    return {alice, nextDevice(QStringLiteral("Bob"), QStringLiteral("bob@example.com")), std::move(bob)};
}

json StandInDevices::ok(Device& device, json probeCommand) {
    // Written down first, since the command is moved away before the failure message needs it.
    const std::string asked = probeCommand.dump();
    const json answer = command(device, std::move(probeCommand));
    EXPECT_EQ(answer.value("ok", false), true) << asked << " answered " << answer.dump() << "\n" << logsOfEveryDevice();
    return answer;
}

std::string StandInDevices::logsOfEveryDevice() const {
    // A helper logs where the window that launched it does; a later window of its device logs
    // only its own lines.
    std::string logs;
    for (const auto& device : devices_)
        logs += "--- output and log of " + device->name.toStdString() + " ---\n" + device->wholeLog().right(8000).toStdString() + "\n";
    return logs;
}

// The received events of one kind by their ulid. If the same ulid came more than once, the later
// payload replaces the earlier, so the size counts distinct events and not deliveries.
std::map<std::string, json> StandInDevices::pushes(const std::string& kind) {
    std::map<std::string, json> events;
    const json received = server_.control("pushes", {{"topic", kind + ":" + userId_}}).json()["pushes"];
    for (const auto& p : received) {
        if (p.value("event", std::string()) != "Event") continue;
        // The payload is JSON inside a JSON string and needs a parse of its own.
        const json payload = kit::parseJson(p["payload"].get<std::string>());
        events[payload.value("ulid", std::string())] = payload;
    }
    return events;
}

// Counts the tracked events with this name whose property `key` equals `value`. A missing property
// reads as an empty string, so an empty `value` also counts events without it. `seen` collects the
// body of every tracked request, matching or not, for use in a failure message.
int StandInDevices::trackedEvents(const std::string& name, const std::string& key, const std::string& value, std::string* seen) {
    if (seen) seen->clear();
    // Held here: a loop over a part of the temporary answer would read it after its end.
    const json requests = server_.control("requests").json()["requests"];
    int found = 0;
    for (const auto& request : requests) {
        if (request.value("path", std::string()) != "/analytics/track") continue;
        const json& body = request["body"];
        if (seen) *seen += body.dump() + "\n";
        // An event without properties sends null there.
        const json properties = body.contains("properties") && body["properties"].is_object() ? body["properties"] : json::object();
        if (body.value("event", std::string()) == name && properties.value(key, std::string()) == value) ++found;
    }
    return found;
}

// In the order in which the server lists them and with repeats kept, unlike pushes(), so it shows
// order and duplicates.
std::vector<json> StandInDevices::taskEvents() {
    const json received = server_.control("pushes", {{"topic", "tasks:" + userId_}}).json()["pushes"];
    std::vector<json> payloads;
    for (const auto& p : received)
        if (p.value("event", std::string()) == "TaskEvent") payloads.push_back(kit::parseJson(p["payload"].get<std::string>()));
    return payloads;
}

void StandInDevices::inBerlinAwayFromMidnight() {
    qputenv("TZ", "Europe/Berlin");
    qputenv("LC_ALL", "C.UTF-8");
    const QTimeZone berlin("Europe/Berlin");
    // Converted to the zone by name, so the result does not depend on when Qt takes up the TZ set
    // above.
    const QTime now = QDateTime::currentDateTime().toTimeZone(berlin).time();
    // Leaves a case at least 90 seconds before the date changes. At 23:59:00 the wait is 59,999 +
    // 2000 ms, so the case goes on about 2 seconds after midnight. At 23:58:30 sharp there is no
    // wait.
    if (now > QTime(23, 58, 30)) QThread::msleep(static_cast<unsigned long>(now.msecsTo(QTime(23, 59, 59, 999)) + 2000));
}

// Counts the lines of the report file, one JSON object each, that carry this fingerprint. No file
// counts as no reports. The empty piece after the last line break is no object and is passed over.
int StandInDevices::reports(const Device& device, const json& fingerprint) {
    QFile file(device.dataFile(QStringLiteral("error_reports.jsonl")));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int found = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const json report = kit::parseJsonOrDiscarded(line.toStdString());
        if (report.is_object() && report.value("fingerprint", json()) == fingerprint) ++found;
    }
    return found;
}

// --sync makes xdotool wait until the process has a visible window. It prints one id per line and
// the first is taken, so call this while the main window is the one shown.
QString StandInDevices::windowOf(Device& device) {
    return xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(device.app.processId())}).section('\n', 0, 0);
}

// `combination` is a list of xdotool key names separated by spaces: "ctrl+a BackSpace" is two
// strokes, one after the other. The window is focused first, because the devices share one display
// and keys go to whichever window has the focus.
void StandInDevices::keys(const QString& window, const QString& combination) {
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    QStringList arguments{"key", "--delay", "60"};
    arguments += combination.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    xdotool(xvfb_.display(), arguments);
}

void StandInDevices::type(const QString& window, const QString& text) {
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    // The "--" ends the options, so a text that begins with a hyphen is typed and not read as one.
    xdotool(xvfb_.display(), {"type", "--delay", "60", "--", text});
}

// Asks the window for the input it saw and writes one line per event. A second click of button 1
// at 40,60 after 120 ms might read "120 press b1/1 (40,60) x2" followed by the receiver and popup.
// It is a command like the others, so the window must still be answering.
std::string StandInDevices::inputTrace(Device& device) {
    std::string out = "\ninput the window received, oldest first:\n";
    for (const auto& e : command(device, {{"method", "inputTrace"}}).value("events", json::array())) {
        out += std::to_string(e.value("ms", 0)) + " " + e.value("event", std::string());
        if (!e.value("text", std::string()).empty()) out += " " + e.value("text", std::string());
        out += " b" + std::to_string(e.value("button", 0)) + "/" + std::to_string(e.value("buttons", 0)) + " (" + std::to_string(e.value("x", 0)) + "," +
               std::to_string(e.value("y", 0)) + ") x" + std::to_string(e.value("count", 1)) + " " + e.value("receiver", std::string()) +
               " popup=" + e.value("popup", std::string()) + " grabber=" + e.value("grabber", std::string()) +
               (e.contains("drags") ? " drags=" + std::to_string(e.value("drags", 0)) : std::string()) +
               " windowEvents=" + std::to_string(e.value("windowEvents", 0)) + " [" + e.value("lastWindowEvent", std::string()) + "]" +
               (e.contains("inside") ? " inside " + e.value("inside", std::string()) : std::string()) + "\n";
    }
    return out;
}

// Reads the root window from the X server, so the picture shows what is on the screen, with
// whatever covers the window. The area must lie within the screen: the server refuses any other,
// and the image is then null. Pixels are taken to be four bytes wide.
QImage StandInDevices::screenPixels(const QRect& area) {
    QImage image;
    xcb_connection_t* connection = xcb_connect(xvfb_.display().toUtf8().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x()), std::int16_t(area.y()),
                                      std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u);
    if (xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr)) {
        // QImage only wraps the reply's memory, which is freed on the next line, hence the copy.
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

// Does nothing unless a folder for pictures is set, so cases can call it freely. The window itself
// writes the picture, to <folder>/<name>.png.
void StandInDevices::grab(Device& device, const QString& name) {
    const QString folder = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
    if (folder.isEmpty()) return;
    QThread::msleep(600);
    ok(device, json{{"method", "grabWindow"}, {"path", QDir(folder).filePath(name + ".png").toStdString()}});
}

void StandInDevices::takeAppearance(Device& device) {
    if (qEnvironmentVariable("QUILLANE_E2E_APPEARANCE") != u"dark") return;
    // The setting is sent again after each 3 seconds without effect. The outer limit is tested
    // between rounds, so the last round may run past 60 seconds.
    EXPECT_TRUE(until(
        [&] {
            ok(device, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
            return until([&] { return command(device, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 3000);
        },
        60000))
        << "the window turns dark";
}

// One picture in the appearance chosen for the run: "inbox" becomes "inbox-dark" or, with no
// appearance set, "inbox-light".
void StandInDevices::shot(Device& device, const QString& name) {
    if (qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) return;
    takeAppearance(device);
    grab(device, name + '-' + qEnvironmentVariable("QUILLANE_E2E_APPEARANCE", QStringLiteral("light")));
}

void StandInDevices::grabBoth(Device& device, const QString& name) {
    if (qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) return;
    // Each picture once the window shows the appearance asked for: a case may have turned the
    // window dark before, and a change of appearance repaints on a later turn.
    const auto appearance = [&](bool dark) {
        ok(device, json{{"method", "changeAccountSettings"}, {"appearance", dark ? "dark" : "light"}});
        // The default is the opposite of what is awaited, so an answer without the field counts as
        // not yet turned.
        EXPECT_TRUE(until([&] { return command(device, {{"method", "shell"}}).value("shell", json::object()).value("dark", !dark) == dark; }))
            << "the window never turned " << (dark ? "dark" : "light");
    };
    // The window is light at the end as well, whatever it showed before; a case that goes on in
    // dark has to ask for it again.
    appearance(false);
    grab(device, name + "-light");
    appearance(true);
    grab(device, name + "-dark");
    appearance(false);
}

// Clicks the middle of a rectangle given in screen coordinates: x 100 and width 41 give 120. The
// assertion returns from this method alone, so the caller goes on after a missing rectangle unless
// it checks for failures.
void StandInDevices::click(const json& rect, int button) {
    ASSERT_TRUE(rect.is_object() && rect.contains("x")) << "nothing to click: " << rect.dump();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(rect.value("x", 0) + rect.value("width", 0) / 2),
                              QString::number(rect.value("y", 0) + rect.value("height", 0) / 2)});
    xdotool(xvfb_.display(), {"click", QString::number(button)});
}

// Moved to the corner first, since putAside() may have left the window at x 2000. Raising decides
// what a click hits, focusing where keys go; neither does the other's work.
void StandInDevices::bringToFront(const QString& window) {
    xdotool(xvfb_.display(), {"windowmove", "--sync", window, "0", "0"});
    xdotool(xvfb_.display(), {"windowraise", window});
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
}

QString StandInDevices::front(Device& device) {
    const QString window = windowOf(device);
    bringToFront(window);
    return window;
}

void StandInDevices::putAside(const QString& window) { xdotool(xvfb_.display(), {"windowmove", "--sync", window, "2000", "0"}); }

// Missing fields count as movement, so an answer without a shell is not taken for a still one.
bool StandInDevices::shellStill(Device& device) {
    const json shell = command(device, {{"method", "shell"}}).value("shell", json::object());
    return !shell.value("switching", true) && !shell.value("cardsMoving", true);
}

QString StandInDevices::openNewList(Device& device, const std::string& list) {
    ok(device, {{"method", "createDocument"}, {"documentId", list}, {"title", "Trip"}});
    const QString window = openList(device, list);
    // A new list opens with one empty draft task line; Backspace at its start makes it the plain
    // line these tests type into.
    json first;
    EXPECT_TRUE(until([&] { return (first = ok(device, {{"method", "editorLineRect"}, {"index", 0}})).value("draft", false); }, 30000))
        << "a new list opens with its draft task line: " << first.dump();
    keys(window, QStringLiteral("BackSpace"));
    EXPECT_TRUE(until([&] {
        first = ok(device, {{"method", "editorLineRect"}, {"index", 0}});
        // A missing "task" counts as a task line, so the wait ends only when the editor says
        // plainly that the line is none.
        return first.value("shown", false) && !first.value("task", true);
    }, 30000)) << first.dump() << inputTrace(device);
    EXPECT_TRUE(ok(device, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false)) << inputTrace(device);
    return window;
}

// Goes to the list, waits for the editor and clicks into it, so that keys can follow at once;
// returns the X window's id. The click lands on whatever stands at that point of the screen, so
// with several windows bring this one to the front first.
QString StandInDevices::openList(Device& device, const std::string& list) {
    ok(device, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    json editor;
    const bool shown = until([&] {
        editor = ok(device, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}});
        return editor.value("shown", false);
    }, 60000);
    EXPECT_TRUE(shown) << command(device, {{"method", "shell"}}).dump() << "\n" << logsOfEveryDevice();
    const QString window = windowOf(device);
    // On the first line, past the lines' gutter (52, where a hovered line's handle stands).
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(editor.value("x", 0) + 60), QString::number(editor.value("y", 0) + 28)});
    xdotool(xvfb_.display(), {"click", "1"});
    // Keys typed go to the editor only once the click has given it the keyboard.
    EXPECT_TRUE(until([&] { return ok(device, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false); }, 30000))
        << "the click gave the editor no keyboard" << inputTrace(device);
    return window;
}

// Returns a copy, which outlives the list it came from. std::in_place builds the optional from the
// row directly and keeps json's own implicit conversions out of it.
std::optional<json> StandInDevices::rowWithId(const json& list, const std::string& id) {
    for (const json& row : list.value("rows", json::array()))
        if (row.value("id", std::string()) == id) return std::optional<json>(std::in_place, row);
    return std::nullopt;
}

void StandInDevices::clickAt(const QPoint& at) {
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool(xvfb_.display(), {"click", "1"});
}

// Waits for a row that is shown, at rest and as `holds` wants it, all in one reading. A timeout
// gives nothing and records no failure, so the caller must assert.
std::optional<json> StandInDevices::shownRow(Device& window, const std::string& id, const std::function<bool(const json&)>& holds, int timeoutMs) {
    std::optional<json> last;
    std::optional<json> found;
    until([&] {
        const json list = taskList(window);
        const auto row = list.value("shown", false) ? rowWithId(list, id) : std::nullopt;
        // At rest means the same rectangle in two readings in a row: y 40, 48, 48 is accepted at
        // the third. A row that vanishes clears `last` and has to be seen twice again. Without
        // this a click could aim at a place the row is leaving.
        const bool resting = row && last && (*row)["rect"] == (*last)["rect"];
        last = row;
        if (row && resting && holds(*row)) found = row;
        return found.has_value();
    }, timeoutMs);
    return found;
}

void StandInDevices::tickRow(Device& window, const std::string& id, int round) {
    const auto row = shownRow(window, id, [](const json& r) { return !r.value("checked", true); });
    ASSERT_TRUE(row) << "round " << round << ": the row to tick never showed\n" << taskList(window).dump() << inputTrace(window);
    clickAt(rectOf((*row)["checkbox"]).center());
    ASSERT_TRUE(until([&] {
        const auto now = rowWithId(taskList(window), id);
        // A row that has left the list counts as ticked, since a list may drop finished tasks.
        return !now || now->value("checked", false);
    }, 10000)) << "round " << round << ": the tick never showed" << inputTrace(window);
}

// Appends " renamed" through real clicks and keys, so `newTitle` must be the old title with that
// ending: "Milk" becomes "Milk renamed". It returns right after Return is sent, without waiting
// for the editing to end.
void StandInDevices::renameRow(Device& window, const QString& x11Window, const std::string& id, const std::string& newTitle, int round) {
    const auto row = shownRow(window, id, [](const json& r) { return !r.value("editing", true); });
    ASSERT_TRUE(row) << "round " << round << ": the row to rename never showed\n" << taskList(window).dump() << inputTrace(window);
    const QRect at = rectOf((*row)["rect"]);
    clickAt(QPoint(at.left() + 60, at.top() + 20));
    ASSERT_TRUE(shownRow(window, id, [](const json& r) { return r.value("editing", false); }, 10000))
        << "round " << round << ": the click opened no title" << inputTrace(window);
    // The click sets the cursor somewhere inside the title; End moves it behind the last
    // character, so that the text is appended.
    keys(x11Window, QStringLiteral("End"));
    type(x11Window, QStringLiteral(" renamed"));
    ASSERT_TRUE(shownRow(window, id, [&](const json& r) { return r.value("title", std::string()) == newTitle; }, 10000))
        << "round " << round << ": the new title never showed\n" << taskList(window).dump() << inputTrace(window);
    keys(x11Window, QStringLiteral("Return"));
}

// Puts the file into the device's home, replacing one of the same name. It is closed, and so fully
// written, by the time the path is returned.
QString writeFile(const Device& device, const QString& name, const QByteArray& bytes) {
    const QString path = device.runtime.home.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

// Sends the upload command again at each look until an answer carries a string id. An answer that
// is merely without the id is asked for again; one that is not ok is recorded as a failure by
// ok().
std::string StandInDevices::uploadedFile(Device& device, const QString& path) {
    json uploaded;
    const bool taken = until([&] {
        uploaded = ok(device, {{"method", "uploadFile"}, {"path", path.toStdString()}});
        return uploaded.is_object() && uploaded["attachmentId"].is_string();
    });
    EXPECT_TRUE(taken) << uploaded.dump();
    return taken ? uploaded["attachmentId"].get<std::string>() : std::string();
}

// Null while no talk dialog is open, which closeTalk() uses as its sign that the dialog has gone.
json StandInDevices::talkDialog(Device& device) { return command(device, json{{"method", "screen"}}).value("talk", json()); }

bool StandInDevices::talkInState(Device& device, const std::string& state, json* shown, int timeoutMs) {
    json talk;
    const bool reached = until([&] {
        talk = talkDialog(device);
        return talk.is_object() && talk.value("state", std::string()) == state;
    }, timeoutMs);
    // Filled after a timeout too, so a failure message can show the state in which the dialog got
    // stuck.
    if (shown) *shown = talk;
    return reached;
}

void StandInDevices::dismissTalkTutorial(Device& device) {
    const json submit = talkTutorialSubmit(device);
    if (!submit.is_null()) click(submit);
}

// Waits for the tutorial, checks its words and returns the rectangle of its button, without
// clicking it. Null means that it never showed or never came to rest, with the failure recorded.
json StandInDevices::talkTutorialSubmit(Device& device) {
    json setup;
    const bool shown = until([&] {
        // Until the dialog opens (the key that opens it may still be on its way) the screen has
        // no talk to read.
        const json talk = command(device, json{{"method", "screen"}}).value("talk", json());
        setup = talk.is_object() ? talk.value("setup", json()) : json();
        return setup.is_object() && setup.value("tutorial", false);
    });
    EXPECT_TRUE(shown) << setup.dump() << device.log().toStdString();
    if (!shown) return json();
    EXPECT_EQ(setup.value("title", std::string()), "Get the most out of Talk");
    EXPECT_EQ(setup["submit"].value("label", std::string()), "Let's go");
    grabBoth(device, "talk-setup-tutorial");
    // The dialog grows open on an elastic curve and is laid out again by each theme change of the
    // grabs: the button is clicked where it stands once two readings 100 ms apart agree.
    json standing;
    const bool resting = until([&] {
        const json now = command(device, json{{"method", "screen"}}).value("talk", json()).value("setup", json());
        if (!now.is_object() || !now.value("tutorial", false)) return false;
        // `standing` starts as null, so the first reading cannot agree with it and two are needed
        // at the least.
        const bool still = now["submit"]["rect"] == standing;
        standing = now["submit"]["rect"];
        if (!still) QThread::msleep(100);
        // A button that stands still but is disabled is waited for further, as a click on it would
        // be lost.
        return still && now["submit"].value("enabled", true);
    });
    EXPECT_TRUE(resting) << standing.dump();
    return resting ? standing : json();
}

// Stops the process while `input` runs, so that the window finds all of it waiting at once and
// cannot act between two events. `input` must not call command(): a stopped window does not
// answer.
void StandInDevices::heardAtOnce(Device& device, const std::function<void()>& input) {
    const pid_t window = pid_t(device.app.processId());
    ASSERT_EQ(::kill(window, SIGSTOP), 0);
    // The destructor resumes the window on every way out, also when `input` throws. It is created
    // after the stop has succeeded.
    struct GoesOn {
        pid_t pid;
        ~GoesOn() { ::kill(pid, SIGCONT); }
    } goesOn{window};
    input();
    // The X server holds what was sent for the stopped window, which reads it all at its next turn.
    QThread::msleep(200);
}

bool StandInDevices::letsGoAndEscapeHeardAtOnce(Device& device) {
    const json submit = talkTutorialSubmit(device);
    if (submit.is_null()) return false;
    // The pointer is moved before the window is stopped, so that the click and Escape are all that
    // is sent during the stop.
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(submit.value("x", 0) + submit.value("width", 0) / 2),
                              QString::number(submit.value("y", 0) + submit.value("height", 0) / 2)});
    heardAtOnce(device, [&] {
        xdotool(xvfb_.display(), {"click", "1"});
        xdotool(xvfb_.display(), {"key", "Escape"});
    });
    const bool closed = until([&] { return talkDialog(device).is_null(); });
    EXPECT_TRUE(closed) << "Escape leaves the talk dialog open: " << talkDialog(device).dump() << inputTrace(device);
    return closed;
}

// Counts on the tutorial: if the dialog opens without it, the wait runs out and a failure is
// recorded.
void StandInDevices::openTalk(Device& device, const QString& window) {
    keys(window, "ctrl+t");
    dismissTalkTutorial(device);
}

bool StandInDevices::closeTalk(Device& device, const QString& window) {
    keys(window, "Escape");
    const bool closed = until([&] { return talkDialog(device).is_null(); });
    EXPECT_TRUE(closed) << "Escape leaves the talk dialog open: " << talkDialog(device).dump() << inputTrace(device);
    return closed;
}

void StandInDevices::scriptTalk(const json& script) {
    const auto scripted = server_.control("talk-script", script);
    EXPECT_EQ(scripted.status, 200) << scripted.body.toStdString() << "\n" << script.dump();
}

// Opens the dialog with a fresh voice log and waits until it listens. The log is cleared first so
// that onlyVoiceConnection() counts this dictation alone, and the script is in place before the
// window connects. A null script leaves the server's as it stands.
json StandInDevices::openDictation(Device& device, const QString& window, const json& talkScript) {
    server_.control("voice-log", {{"clear", true}});
    if (!talkScript.is_null()) scriptTalk(talkScript);
    // HasFailure() covers the whole test so far, so an earlier failure also stops here and returns
    // null.
    if (::testing::Test::HasFailure()) return json();
    openTalk(device, window);
    if (::testing::Test::HasFailure()) return json();
    json shown;
    EXPECT_TRUE(talkInState(device, "ListeningState", &shown)) << shown.dump() << inputTrace(device) << device.log().toStdString();
    return shown;
}

bool StandInDevices::talkMainEnabled(Device& device, json* shown, int timeoutMs) {
    json talk;
    const bool enabled = until([&] {
        talk = talkDialog(device);
        return talk.is_object() && talk["main"].value("enabled", false);
    }, timeoutMs);
    if (shown) *shown = talk;
    return enabled;
}

// Anything but one connection is a failure and gives null, which lastFrame() accepts and answers
// with null.
json StandInDevices::onlyVoiceConnection() {
    const json connections = server_.control("voice-log", json::object()).json().value("connections", json::array());
    EXPECT_EQ(connections.size(), 1u) << connections.dump();
    return connections.size() == 1 ? connections[0] : json();
}

// The last frame of that kind in the order the server logged them: of audio, stop, audio, asking
// for "audio" gives the third. Null when there is none.
json StandInDevices::lastFrame(const json& connection, const std::string& kind) {
    json last;
    for (const json& frame : connection.is_object() ? connection.value("frames", json::array()) : json::array())
        if (frame.value("kind", std::string()) == kind) last = frame;
    return last;
}

// Tries `done` about every 100 ms and reports the outcome without recording a failure, so callers
// wrap it in an expectation where it matters. It does not notice a window that has exited. `done`
// may send commands, and its own time counts toward the limit. `where` tells noteWait() which wait
// took the time.
bool StandInDevices::until(const std::function<bool()>& done, int timeoutMs, std::source_location where) {
    QElapsedTimer clock;
    clock.start();
    int looks = 0;
    while (clock.elapsed() < timeoutMs) {
        for (auto& d : devices_)
            if (d->lines) d->lines->poll();
        QCoreApplication::processEvents();
        ++looks;
        if (done()) {
            noteWait("until", where, clock.elapsed(), looks, true);
            return true;
        }
        QThread::msleep(100);
    }
    // A last look after the limit, so even a limit of 0 gets one.
    const bool met = done();
    noteWait("until", where, clock.elapsed(), looks + 1, met);
    return met;
}

// Reads a control until two readings in a row show it with the same position and size. The last
// reading is returned after a timeout as well, with nothing to tell the two apart, so a caller
// that depends on rest must check for it.
json StandInDevices::restingControl(Device& device, const std::string& name, int timeoutMs) {
    json rect = json::object(), before = json::object();
    until([&] {
        before = std::exchange(rect, ok(device, {{"method", "controlRect"}, {"name", name}}));
        if (!rect.value("shown", false) || !before.value("shown", false)) return false;
        // The two defaults differ, so a field missing from both readings counts as a change and
        // not as rest.
        for (const char* key : {"x", "y", "width", "height"})
            if (rect.value(key, -1) != before.value(key, -2)) return false;
        return true;
    }, timeoutMs);
    return rect;
}

}  // namespace quillane::host::e2e
