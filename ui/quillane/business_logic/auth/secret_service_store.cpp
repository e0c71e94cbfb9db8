/*
 * Stores secrets over D-Bus, with the file store as the alternative and as a source of older
 * secrets. read, write and remove first await ensureOpen, which settles state_; state_ then
 * decides between bus calls and fallback_. With the service open, itemsOf finds a key's items, and
 * call sends the requests and turns an error reply into a kit::StateError, which reaches the
 * caller instead of leading to the file. The createSecretStore overloads choose between this store
 * and the plain file store.
 */
#include "ui/quillane/business_logic/auth/secret_service_store.h"

#include "kit/async/exception.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

namespace quillane::secret_service {

// The Secret Service's secret: (oayays) on the bus.
struct Secret {
    // The fields stand in wire order: o, ay, ay, s. Both stream operators follow it.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Qt derives the type's D-Bus signature from what this operator streams, so a changed order or a
// missing beginStructure changes the signature the service sees.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Attributes = QMap<QString, QString>;

}  // namespace quillane::secret_service

// Has to stand at global scope, and before the first QVariant::fromValue or qDBusRegisterMetaType
// of a Secret.
Q_DECLARE_METATYPE(quillane::secret_service::Secret)

namespace quillane {
namespace {

using secret_service::Attributes;
using secret_service::Secret;

const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
// The path that stands for "no object" in the replies: no default collection from ReadAlias, no
// prompt needed from CreateItem and Delete.
const QString kNoObject = QStringLiteral("/");

// The static's initializer runs once per process, however many stores are built.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    (void)registered;
}

// Searching and creating both use this map, so an item is found only under the pairs it was stored
// with. For key "a" it is {"application": "quillane", "key": "a"}; changing either pair would hide
// the items already stored.
Attributes attributesOf(const QString& key) { return {{QStringLiteral("application"), QStringLiteral("quillane")}, {QStringLiteral("key"), key}}; }

// The reply's arguments, or the service's error as a StateError (the secret never named).
QCoro::Task<QList<QVariant>> call(QDBusConnection bus, QString path, QString interface, QString method, QList<QVariant> arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(SecretServiceStore::kService, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(message);
    // Awaiting the pending call keeps the thread's event loop running while the service answers.
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw kit::StateError(QStringLiteral("The secret service refused %1: %2 %3").arg(method, reply.errorName(), reply.errorMessage()));
    co_return reply.arguments();
}

QDBusObjectPath pathOf(const QVariant& value) { return value.value<QDBusObjectPath>(); }

// Qt hands over an array of object paths still marshalled, as a QDBusArgument, so it needs
// qdbus_cast where a single path converts directly.
QList<QDBusObjectPath> pathsOf(const QVariant& value) { return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>()); }

// A prompt path other than "/" means the service has not done the work yet and waits for a dialog.
// The store shows none, so the call fails instead of reporting success.
void refusePrompt(const QVariant& prompt, const char* what) {
    if (pathOf(prompt).path() != kNoObject)
        throw kit::StateError(QStringLiteral("The secret service asks the user before it %1").arg(QString::fromLatin1(what)));
}

}  // namespace

SecretServiceStore::SecretServiceStore(QDBusConnection bus, std::shared_ptr<FileSecretStore> fallback)
    : bus_(std::move(bus)), fallback_(std::move(fallback)) {
    // Has to come before the first call that puts a Secret or an Attributes map into a message.
    registerTypes();
}

bool SecretServiceStore::answersOn(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    return registered.isValid() && registered.value();
}

QCoro::Task<> SecretServiceStore::ensureOpen() {
    // Both outcomes last as long as the store: once unavailable, it stays with the file even if
    // the collection is unlocked later.
    if (state_ != State::unopened) co_return;
    try {
        // "plain": the secrets cross the session bus as they are, as they would reach the
        // user's own processes from the file as well.
        auto opened = call(bus_, kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                           {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        const QList<QVariant> session = co_await std::move(opened);
        auto aliased = call(bus_, kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        const QList<QVariant> alias = co_await std::move(aliased);
        // OpenSession answers with its output and then the session's path, so two values are
        // needed to read session[1].
        if (session.size() < 2 || alias.isEmpty() || pathOf(alias[0]).path() == kNoObject) {
            state_ = State::unavailable;
            co_return;
        }
        const QString collection = pathOf(alias[0]).path();
        auto asked = call(bus_, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                          {kCollectionInterface, QStringLiteral("Locked")});
        const QList<QVariant> locked = co_await std::move(asked);
        // Properties.Get wraps its result in a D-Bus variant, hence the second unwrapping before
        // toBool.
        if (locked.isEmpty() || locked[0].value<QDBusVariant>().variant().toBool()) {
            state_ = State::unavailable;
            co_return;
        }
        // The paths are set before state_ turns open, since the other methods use them as soon as
        // they see that state.
        session_ = pathOf(session[1]);
        collection_ = QDBusObjectPath(collection);
        state_ = State::open;
    } catch (const kit::StateError&) {
        // An error from any of the three calls ends here, so a failed opening selects the file
        // instead of failing the caller's read or write.
        state_ = State::unavailable;
    }
}

QCoro::Task<QList<QDBusObjectPath>> SecretServiceStore::itemsOf(QString key) {
    auto searched = call(bus_, kServicePath, kServiceInterface, QStringLiteral("SearchItems"), {QVariant::fromValue(attributesOf(key))});
    const QList<QVariant> found = co_await std::move(searched);
    if (found.size() < 2) throw kit::StateError(QStringLiteral("The secret service answered SearchItems without its lists"));
    // SearchItems answers with two lists, unlocked items first and locked ones second.
    const QList<QDBusObjectPath> unlocked = pathsOf(found[0]);
    // A key found only among the locked items is an error, not an absence: with 0 unlocked and 1
    // locked this throws, with 0 and 0 it returns an empty list. Otherwise read would take the
    // secret for missing and turn to the file.
    if (unlocked.isEmpty() && !pathsOf(found[1]).isEmpty()) throw kit::StateError(QStringLiteral("The secret %1 is locked").arg(key));
    co_return unlocked;
}

QCoro::Task<std::optional<QString>> SecretServiceStore::read(QString key) {
    auto opening = ensureOpen();
    co_await std::move(opening);
    if (state_ != State::open) {
        auto fromFile = fallback_->read(key);
        co_return co_await std::move(fromFile);
    }
    auto searching = itemsOf(key);
    const QList<QDBusObjectPath> items = co_await std::move(searching);
    if (items.isEmpty()) {
        // Kept in the file before the service was there: moved in now.
        auto fromFile = fallback_->read(key);
        const std::optional<QString> kept = co_await std::move(fromFile);
        if (kept) {
            // write stores the value in the service before it clears the file's copy. If it
            // throws, this read fails too, and the file still has the secret for the next attempt.
            auto moved = write(key, *kept);
            co_await std::move(moved);
        }
        co_return kept;
    }
    auto fetched = call(bus_, items.first().path(), kItemInterface, QStringLiteral("GetSecret"), {QVariant::fromValue(session_)});
    const QList<QVariant> secret = co_await std::move(fetched);
    if (secret.isEmpty()) throw kit::StateError(QStringLiteral("The secret service answered GetSecret without a secret"));
    // The struct arrives marshalled; only its value is used, as the UTF-8 that write put there.
    co_return QString::fromUtf8(qdbus_cast<Secret>(secret[0].value<QDBusArgument>()).value);
}

QCoro::Task<> SecretServiceStore::write(QString key, QString value) {
    auto opening = ensureOpen();
    co_await std::move(opening);
    if (state_ != State::open) {
        auto toFile = fallback_->write(key, value);
        co_await std::move(toFile);
        co_return;
    }
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("Quillane: %1").arg(key)},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributesOf(key))},
    };
    // The parameters stay empty because a "plain" session encrypts nothing.
    const Secret secret{session_, {}, value.toUtf8(), QStringLiteral("text/plain; charset=utf8")};
    // Replaces the item of the same attributes, so each key has one item.
    auto created = call(bus_, collection_.path(), kCollectionInterface, QStringLiteral("CreateItem"),
                        {properties, QVariant::fromValue(secret), true});
    const QList<QVariant> item = co_await std::move(created);
    if (item.size() < 2) throw kit::StateError(QStringLiteral("The secret service answered CreateItem without its item"));
    // Comes before the file is cleared: when the service wants a prompt, the throw leaves the
    // file's copy in place.
    refusePrompt(item[1], "stores a secret");
    auto cleared = fallback_->remove(key);
    co_await std::move(cleared);
}

QCoro::Task<> SecretServiceStore::remove(QString key) {
    auto opening = ensureOpen();
    co_await std::move(opening);
    if (state_ == State::open) {
        auto searching = itemsOf(key);
        const QList<QDBusObjectPath> items = co_await std::move(searching);
        // Deletes each unlocked match. The first one that needs a prompt ends the call, with the
        // later items and the file's copy untouched.
        for (const QDBusObjectPath& item : items) {
            auto deleted = call(bus_, item.path(), kItemInterface, QStringLiteral("Delete"), {});
            const QList<QVariant> prompt = co_await std::move(deleted);
            if (!prompt.isEmpty()) refusePrompt(prompt[0], "removes a secret");
        }
    }
    // Needed with the service open as well: a copy left in the file would be found by the next
    // read and moved back into the service.
    auto cleared = fallback_->remove(key);
    co_await std::move(cleared);
}

std::shared_ptr<SecretStore> createSecretStore(const QString& fallbackFile) {
    return createSecretStore(fallbackFile, QDBusConnection::sessionBus());
}

std::shared_ptr<SecretStore> createSecretStore(const QString& fallbackFile, QDBusConnection bus) {
    auto file = std::make_shared<FileSecretStore>(fallbackFile);
    // The bus is asked once, here; a service that starts later is not picked up by a file store
    // already returned.
    if (SecretServiceStore::answersOn(bus)) return std::make_shared<SecretServiceStore>(bus, std::move(file));
    return file;
}

std::shared_ptr<SecretStore> createSecretStore(std::shared_ptr<FileSecretStore> fallback) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (SecretServiceStore::answersOn(bus)) return std::make_shared<SecretServiceStore>(bus, std::move(fallback));
    // The caller's own object comes back, so both share one file store and what it remembers.
    return fallback;
}

}  // namespace quillane
