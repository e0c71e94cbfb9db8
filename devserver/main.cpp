// quillane-devserver: the stand-in backend for tests and local runs.
//
//   quillane-devserver --listen 127.0.0.1:PORT --data DIR [--ttl SECONDS]
//   quillane-devserver token EMAIL --data DIR [--ttl SECONDS] [--unregistered] [--uuid UUID]
//   quillane-devserver seed-tasks --data DIR --email EMAIL --count N [--labels K] [--inbox] [--due YYYY-MM-DD]
//   quillane-devserver seed-list --data DIR --email EMAIL --lines N [--title TITLE]

#include "devserver/account_store.h"
#include "devserver/data_dir.h"
#include "devserver/dev_server.h"
#include "devserver/loopback_address.h"
#include "devserver/store_schema.h"
#include "devserver/task_seeder.h"
#include "devserver/token_service.h"
#include "kit/async/clock.h"
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"

#include <QCoreApplication>
#include <QDate>
#include <QSocketNotifier>
#include <QUuid>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// Printed by main when parse refuses the arguments; later failures print their message alone.
constexpr char kUsage[] =
    "usage: quillane-devserver --listen 127.0.0.1:PORT --data DIR [--ttl SECONDS]\n"
    "       quillane-devserver token EMAIL --data DIR [--ttl SECONDS] [--unregistered] [--uuid UUID]\n"
    "       quillane-devserver seed-tasks --data DIR --email EMAIL --count N [--labels K] [--inbox] [--due YYYY-MM-DD]\n"
    "       quillane-devserver seed-list --data DIR --email EMAIL --lines N [--title TITLE]\n";

// A connected pair: the signal handler writes to the second end and the event loop watches the
// first. Both stay -1 until quitOnSignals fills them, which happens before the handlers are
// installed.
int signalPipe[2] = {-1, -1};

// A signal can interrupt any code, so the handler only calls write(), which is allowed there; Qt
// calls are not. The byte's value has no meaning, its arrival wakes the notifier.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Quits the event loop on SIGINT and SIGTERM, so the store closes cleanly.
void quitOnSignals(QCoreApplication& app) {
    // If the pair cannot be made, the handlers are not installed and the signals keep their
    // default action, which ends the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    // The application owns the notifier as its parent, so nothing here deletes it. The byte is not
    // read back, since the first activation already quits the loop.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// Returns the exit code 2, so that a caller can print and leave with "return fail(...)".
int fail(const QString& message) {
    std::cerr << "quillane-devserver: " << message.toStdString() << '\n';
    return 2;
}

// The options of all commands in one flat struct. An option that the chosen command does not use
// is accepted and has no effect.
struct Arguments {
    QString listen;
    QString data;
    QString email;
    qint64 ttl = devserver::kDefaultTokenLifetime.count();
    bool token = false;
    // The token's identity signed in but has not created its account yet.
    bool unregistered = false;
    // The id a missing account is made with (an account restored from elsewhere).
    QString uuid;
    bool seedTasks = false;
    // -1 stands for "not given", so that parse can tell a missing --count from an explicit 0,
    // which is allowed. The lines field works the same way.
    qint64 count = -1;
    qint64 labels = 0;
    // The seeded tasks are also put in the account's Inbox box.
    bool inbox = false;
    // The day the seeded tasks are due, none when empty.
    QString due;
    // seed-list: the number of task lines of its body, and its title.
    bool seedList = false;
    qint64 lines = -1;
    QString title = QStringLiteral("Seeded list");
};

// Reads the arguments from left to right, a repeated option replacing its earlier value. On
// failure it sets error and returns nullopt; the comma in those return statements does both in one
// expression.
std::optional<Arguments> parse(const QStringList& args, QString& error) {
    Arguments parsed;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. The value may be anything, even text that starts with "--". With none left it
        // returns nullopt, the branch is not taken, and the option itself ends up reported as
        // unexpected.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        std::optional<QString> v;
        // The name is compared before value() runs. The other order would use up an argument for
        // each option that does not match.
        if (arg == QLatin1String("--listen") && (v = value())) parsed.listen = *v;
        else if (arg == QLatin1String("--data") && (v = value())) parsed.data = *v;
        else if (arg == QLatin1String("--ttl") && (v = value())) {
            bool ok = false;
            parsed.ttl = v->toLongLong(&ok);
            if (!ok || parsed.ttl <= 0) return error = QStringLiteral("--ttl must be a positive number of seconds"), std::nullopt;
        } else if (arg == QLatin1String("--email") && (v = value())) {
            parsed.email = *v;
        } else if ((arg == QLatin1String("--count") || arg == QLatin1String("--labels") || arg == QLatin1String("--lines")) &&
                   (v = value())) {
            bool ok = false;
            // The three numeric options share this check; the nested conditional below yields a
            // reference to the field that arg names.
            const qint64 number = v->toLongLong(&ok);
            if (!ok || number < 0) return error = QStringLiteral("%1 must be a number of at least 0").arg(arg), std::nullopt;
            (arg == QLatin1String("--count") ? parsed.count : arg == QLatin1String("--labels") ? parsed.labels : parsed.lines) = number;
        } else if (arg == QLatin1String("--title") && (v = value())) {
            if (v->trimmed().isEmpty()) return error = QStringLiteral("--title must not be empty"), std::nullopt;
            parsed.title = *v;
        } else if (arg == QLatin1String("--uuid") && (v = value())) {
            // fromString gives a null UUID for text it cannot read, so the all-zero UUID is
            // refused as well.
            if (QUuid::fromString(*v).isNull()) return error = QStringLiteral("--uuid must be a UUID"), std::nullopt;
            // Stores one spelling whatever was typed: lower case, without braces.
            parsed.uuid = QUuid::fromString(*v).toString(QUuid::WithoutBraces);
        } else if (arg == QLatin1String("--unregistered")) {
            parsed.unregistered = true;
        } else if (arg == QLatin1String("--inbox")) {
            parsed.inbox = true;
        } else if (arg == QLatin1String("--due") && (v = value())) {
            if (!QDate::fromString(*v, Qt::ISODate).isValid()) return error = QStringLiteral("--due must be a date YYYY-MM-DD"), std::nullopt;
            parsed.due = *v;
        } else if (i == 1 && arg == QLatin1String("seed-tasks")) {
            // A command word counts only as the first argument; further on it is refused as
            // unexpected. Thus at most one of seedTasks, seedList and token is set.
            parsed.seedTasks = true;
        } else if (i == 1 && arg == QLatin1String("seed-list")) {
            parsed.seedList = true;
        } else if (i == 1 && arg == QLatin1String("token") && (v = value())) {
            parsed.token = true;
            // Shares its field with --email, so a later --email would replace this address.
            parsed.email = *v;
        } else {
            return error = QStringLiteral("unexpected argument \"%1\"").arg(arg), std::nullopt;
        }
    }
    // Required options are checked after the loop because they may come in any order.
    if (parsed.data.isEmpty()) return error = QStringLiteral("--data DIR is required"), std::nullopt;
    if (parsed.seedTasks && (parsed.email.isEmpty() || parsed.count < 0))
        return error = QStringLiteral("seed-tasks needs --email EMAIL and --count N"), std::nullopt;
    if (parsed.seedList && (parsed.email.isEmpty() || parsed.lines < 0))
        return error = QStringLiteral("seed-list needs --email EMAIL and --lines N"), std::nullopt;
    // Without a command word the program runs as the server, and only then is --listen needed.
    if (!parsed.token && !parsed.seedTasks && !parsed.seedList && parsed.listen.isEmpty()) return error = QStringLiteral("--listen HOST:PORT is required"), std::nullopt;
    return parsed;
}

// Runs a command that acts on the account of --email/EMAIL in the data folder's store: the
// normalised address, the folder and the open store are handed to `command`.
template <class Command>
int withAccountStore(const Arguments& args, Command command) {
    // Checked first, so a bad address fails before the data folder or the store is touched.
    const QString email = devserver::normalizedEmail(args.email);
    if (email.isEmpty()) return fail(QStringLiteral("\"%1\" is not an e-mail address").arg(args.email));
    const devserver::DataDir dir(args.data);
    dir.ensure();
    auto db = devserver::openStore(dir.file(QString::fromLatin1(devserver::kStoreFileName)));
    // Declared after db and so destroyed before it, while the database is still open.
    devserver::AccountStore accounts(*db);
    // The command's JSON goes to standard output as a single line and errors go to standard error,
    // so a script can parse the output directly. An exception from the command passes through to
    // main.
    std::cout << command(email, dir, *db, accounts).dump() << std::endl;
    return 0;
}

int mintToken(const Arguments& args) {
    return withAccountStore(args, [&](const QString& email, const devserver::DataDir& dir, kit::SqlDatabase&,
                                      devserver::AccountStore& accounts) {
        // Without --uuid the store gets nullopt rather than an empty string as the id.
        const auto account = accounts.ensure(email, !args.unregistered, args.uuid.isEmpty() ? std::nullopt : std::optional<QString>(args.uuid));
        const devserver::TokenService tokens(dir.secret(QString::fromLatin1(devserver::kTokenSecretFile), 32));
        // The clock counts microseconds and the token takes whole seconds, so 2500000 is passed as
        // 2.
        const QString token = tokens.mint(account.uuid, email, std::chrono::seconds(args.ttl),
                                          kit::currentClock().nowMicros() / 1000000);
        return nlohmann::ordered_json{{"token", token.toStdString()}, {"userId", account.uuid.toStdString()}};
    });
}

int seedTasks(const Arguments& args) {
    return withAccountStore(args, [&](const QString& email, const devserver::DataDir&, kit::SqlDatabase& db,
                                      devserver::AccountStore& accounts) {
        const auto seeded = devserver::seedTasks(db, accounts, email, args.count, args.labels, args.inbox, args.due);
        return nlohmann::ordered_json{{"userId", seeded.userId.toStdString()}, {"tasks", seeded.tasks}, {"events", seeded.events}};
    });
}

int seedList(const Arguments& args) {
    return withAccountStore(args, [&](const QString& email, const devserver::DataDir&, kit::SqlDatabase& db,
                                      devserver::AccountStore& accounts) {
        const auto seeded = devserver::seedList(db, accounts, email, args.lines, args.title);
        return nlohmann::ordered_json{{"userId", seeded.userId.toStdString()}, {"listId", seeded.listId.toStdString()},
                                      {"tasks", seeded.tasks}, {"events", seeded.events}};
    });
}

}  // namespace

// The commands return straight from their function without starting the event loop; only the
// server reaches exec(). An exception on either path becomes a message and exit code 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const auto args = parse(app.arguments(), error);
    if (!args) {
        std::cerr << kUsage;
        return fail(error);
    }
    try {
        if (args->token) return mintToken(*args);
        if (args->seedTasks) return seedTasks(*args);
        if (args->seedList) return seedList(*args);
        // The address is checked before the server is built, so a refused one leaves the data
        // folder alone.
        const auto address = devserver::parseListenAddress(args->listen);
        if (!address) return fail(address.error());
        devserver::DevServer server(args->data);
        server.setTokenLifetime(std::chrono::seconds(args->ttl));
        const auto port = server.listen(*address);
        if (!port) return fail(port.error());
        // Printed only once listening has succeeded. std::endl flushes it, so a process that waits
        // for this line through a pipe gets it at once.
        std::cout << "listening on " << server.baseUrl().toStdString() << std::endl;
        // A signal that arrives between this call and exec() is not lost: its byte waits in the
        // socket until the loop starts.
        quitOnSignals(app);
        return app.exec();
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
