/*
 * Defines the errors of syncing and sending events, each with a fixed message text and a type name
 * that can be read through the base class. The timeouts share one base that carries their origin,
 * so one handler can catch them all and still tell them apart by typeName().
 */
#pragma once

#include "kit/async/exception.h"

#include <QString>

#include <optional>

namespace quillane {

// Turns the class name into the text typeName() returns. A derived class has to repeat it with its
// own name, or it would report its parent's.
#define QUILLANE_SYNC_EXCEPTION_TYPE(Name) \
    QString typeName() const override { return QStringLiteral(#Name); }

class CannotReachServerException : public kit::Exception {
public:
    CannotReachServerException() : Exception(QStringLiteral("CannotReachServerException()")) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(CannotReachServerException)
};

class ServerRejectedEventException : public kit::Exception {
public:
    explicit ServerRejectedEventException(int errorCode)
        : Exception(QStringLiteral("ServerRejectedEventException(errorCode: %1)").arg(errorCode)), errorCode_(errorCode) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(ServerRejectedEventException)
    int errorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class RequestEventsFailedChannelNotJoined : public kit::Exception {
public:
    RequestEventsFailedChannelNotJoined()
        : Exception(QStringLiteral("The request to get events failed because the channel is not joined.")) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(RequestEventsFailedChannelNotJoined)
};

class RequestEventsFailedException : public kit::Exception {
public:
    RequestEventsFailedException() : Exception(QStringLiteral("The request to get events failed.")) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(RequestEventsFailedException)
};

class SyncWithServerTimeoutException : public kit::Exception {
public:
    // The origin is copied into the first argument, not moved, because the second argument reads
    // it too and the order in which arguments are evaluated is not fixed.
    explicit SyncWithServerTimeoutException(QString origin)
        : SyncWithServerTimeoutException(origin, QStringLiteral("SyncWithServerTimeoutException{origin: %1}").arg(origin)) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(SyncWithServerTimeoutException)
    const QString& origin() const { return origin_; }

protected:
    // Lets a derived timeout choose its own message while origin() keeps working.
    SyncWithServerTimeoutException(QString origin, QString text) : Exception(std::move(text)), origin_(std::move(origin)) {}

private:
    QString origin_;
};

class EventSourcingStartSyncTimeoutException : public SyncWithServerTimeoutException {
public:
    // The message leaves the origin out, as its braces stay empty; a handler that needs it must
    // call origin().
    explicit EventSourcingStartSyncTimeoutException(QString origin)
        : SyncWithServerTimeoutException(std::move(origin), QStringLiteral("EventSourcingStartSyncTimeoutException{}")) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(EventSourcingStartSyncTimeoutException)
};

class EventSourcingStartSyncServerTimedOutException : public SyncWithServerTimeoutException {
public:
    explicit EventSourcingStartSyncServerTimedOutException(QString origin)
        : SyncWithServerTimeoutException(std::move(origin),
                                         QStringLiteral("EventSourcingStartSyncServerTimedOutException{}")) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(EventSourcingStartSyncServerTimedOutException)
};

class EventSourcingSyncStreamTimeoutException : public SyncWithServerTimeoutException {
public:
    // The class has no fields for the counts, so a handler cannot read them back as numbers; only
    // the origin has an accessor, from the base.
    EventSourcingSyncStreamTimeoutException(QString origin, int receivedSnapshots, std::optional<int> expectedSnapshots,
                                            int receivedBatches, std::optional<int> expectedBatches);
    QUILLANE_SYNC_EXCEPTION_TYPE(EventSourcingSyncStreamTimeoutException)
};

class FailedToSyncWithServerException : public kit::Exception {
public:
    // Takes the original error as text only, so a handler cannot rethrow it or test its type.
    explicit FailedToSyncWithServerException(const QString& originalException)
        : Exception(QStringLiteral("FailedToSyncWithServerException{originalException: %1}").arg(originalException)) {}
    QUILLANE_SYNC_EXCEPTION_TYPE(FailedToSyncWithServerException)
};

// A failed realtime push; `className` is the status's own class when it has one
// (SendEventFailedNotFoundException for 404 ...), else SendEventFailedException.
class SendEventFailedException : public kit::Exception {
public:
    // The code decides the name: 404 gives SendEventFailedNotFoundException, while 418 has no name
    // of its own and gives SendEventFailedException. The C++ type is the same for both, so a catch
    // clause cannot separate them; compare code() or typeName() instead.
    SendEventFailedException(int code, QString message);
    QString typeName() const override { return className_; }
    int code() const { return code_; }
    static QString classNameFor(int code);

private:
    int code_;
    // Held per object because the name depends on the code, which is why this class does without
    // the macro.
    QString className_;
};

#undef QUILLANE_SYNC_EXCEPTION_TYPE

}  // namespace quillane
