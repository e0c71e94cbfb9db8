/*
 * Runs a gnome-keyring daemon of its own on the given bus for tests, with its files under home_,
 * and looks at what it stores. The constructor starts the process and hands it the password, but
 * the daemon takes its bus name and opens its collection some time later, so callers wait for
 * ready() before relying on the lookups. itemsFor and secretOf ask over D-Bus with blocking calls,
 * while storedBytes reads the files on disk directly. The destructor stops the process.
 */
#include "ui/quillane/business_logic/notifications/testing/keyring_daemon.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace quillane::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// A call to the service that never has the bus start one: a bus that can activate gnome-keyring
// from its service file would otherwise start a daemon of its own for a call made before ours has
// taken the name, and ours would then leave ("another secret service is running").
QDBusMessage callOf(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return message;
}

QDBusMessage serviceCall(const QString& method, const QVariantList& arguments) {
    return callOf(kServicePath, kServiceInterface, method, arguments);
}

// The unlocked items of the application's `key`, empty when the service does not answer.
QList<QDBusObjectPath> itemsOf(QDBusConnection bus, const QString& key, bool* answered) {
    // Qt can marshal this map type into a D-Bus message only once it is registered; registering it
    // again on later calls does no harm.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> attributes{{QStringLiteral("application"), QStringLiteral("quillane")}, {QStringLiteral("key"), key}};
    const QDBusMessage reply = bus.call(serviceCall(QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)}));
    *answered = reply.type() == QDBusMessage::ReplyMessage;
    // The list is empty both on an error and when nothing matches; the flag tells the two apart.
    if (!*answered) return {};
    // The reply holds two lists, the unlocked items and then the locked ones; only the first is
    // read.
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0).value<QDBusArgument>());
}

}  // namespace

KeyringDaemon::KeyringDaemon(const QString& busAddress) {
    // XDG_RUNTIME_DIR points here, so the directory must exist, open to its owner alone, before
    // the daemon starts.
    QDir(home_.path()).mkpath(QStringLiteral("run"));
    ::chmod(QFile::encodeName(home_.filePath(QStringLiteral("run"))).constData(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These replace the inherited values; without them the daemon would join the user's own
    // session bus and use the user's keyring files.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    daemon_.setProcessEnvironment(environment);
    // In the foreground the daemon stays this object's child, so the destructor can stop it. With
    // --unlock it reads the password from its standard input.
    daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    if (!daemon_.waitForStarted(5000)) return;
    daemon_.write("keyring-password");
    // The end of input marks the end of the password, so the channel has to be closed. Qt closes
    // it only after the pending bytes are written. A newline in the text would count as part of
    // the password.
    daemon_.closeWriteChannel();
    started_ = true;
}

KeyringDaemon::~KeyringDaemon() {
    daemon_.terminate();
    // Stopping takes about five seconds at worst: three for a normal exit, then a kill and up to
    // two more. If the process has already ended, the last wait returns at once.
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(2000);
}

QString KeyringDaemon::output() {
    // Reading consumes the output, so a second call gives only what came since. Standard output
    // comes first, whatever the order in time.
    return QString::fromLocal8Bit(daemon_.readAllStandardOutput() + daemon_.readAllStandardError());
}

QByteArray KeyringDaemon::storedBytes() const {
    QByteArray all;
    // Files come in no fixed order and unreadable ones are skipped, so the result suits a search
    // for some bytes, not a comparison of the whole.
    QDirIterator files(home_.filePath(QStringLiteral("data")), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
}

bool KeyringDaemon::ready(QDBusConnection bus) {
    const QDBusMessage alias = bus.call(serviceCall(QStringLiteral("ReadAlias"), {QStringLiteral("default")}));
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty()) return false;
    const QString collection = alias.arguments().first().value<QDBusObjectPath>().path();
    // The service answers "/" when no collection has the alias, which happens before the default
    // one exists.
    if (collection.isEmpty() || collection == QStringLiteral("/")) return false;
    const QDBusMessage reply = bus.call(callOf(collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                               {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")}));
    // Get wraps the property in a variant, hence the two steps to the boolean. A collection that
    // is still locked is not ready.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

int KeyringDaemon::itemsFor(QDBusConnection bus, const QString& key) {
    bool answered = false;
    const auto items = itemsOf(std::move(bus), key, &answered);
    // -1 means the service did not answer; 0 means it answered and has no such item.
    return answered ? int(items.size()) : -1;
}

std::optional<QString> KeyringDaemon::secretOf(QDBusConnection bus, const QString& key) {
    bool answered = false;
    const auto items = itemsOf(bus, key, &answered);
    // Covers a service that does not answer as well as a missing item, since both leave the list
    // empty.
    if (items.isEmpty()) return std::nullopt;
    // A "plain" session returns the secret unencrypted, so its bytes can be used as they are.
    const QDBusMessage session =
        bus.call(serviceCall(QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))}));
    // The reply carries the algorithm's output first and the session path second, so both must be
    // present.
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() < 2) return std::nullopt;
    const QDBusObjectPath sessionPath = session.arguments().at(1).value<QDBusObjectPath>();
    const QDBusMessage reply = bus.call(
        callOf(items.first().path(), QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("GetSecret"), {QVariant::fromValue(sessionPath)}));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // (oayays): session, parameters, value, content type.
    const QDBusArgument secret = reply.arguments().first().value<QDBusArgument>();
    QDBusObjectPath owner;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
    // The fields must be extracted in the order of the signature, although only the value is used.
    secret.beginStructure();
    secret >> owner >> parameters >> value >> contentType;
    secret.endStructure();
    return QString::fromUtf8(value);
}

}  // namespace quillane::testing
