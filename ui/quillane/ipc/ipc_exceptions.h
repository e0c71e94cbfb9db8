#pragma once

#include "kit/async/exception.h"

#include <QString>

#include <exception>
#include <optional>

namespace quillane {

// The failures of the inter-engine IPC. Each carries only its message; the text form is
// "Exception: <message>", which is what travels when one crosses to the other side.
class IPCException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

// A call or stream names a channel that is not registered.
class ChannelNotFoundException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// The channel has no handler for the call or stream.
class HandlerNotSetException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// A second channel of one name is registered on one side.
class ChannelAreadyExistsException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// The host refuses to send because this client engine is not connected.
class NotConnectedException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// The host refuses a server-to-client message because the client is gone.
class ClientNotFoundException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// The other side went away while a call or stream was open.
class UnexpectedDisconnectException : public IPCException {
public:
    using IPCException::IPCException;
    QString typeName() const override;
};

// The other side answered with a failure: its message, the type name of what it threw and the
// stack text it captured (none when a stream error carried none). Proxies compare
// originalExceptionClass against domain type names to raise the matching exception again.
class RemoteException : public IPCException {
public:
    RemoteException(QString message, QString originalExceptionClass, std::optional<QString> stackTrace = {});
    QString typeName() const override;
    const QString& originalExceptionClass() const { return originalExceptionClass_; }
    const std::optional<QString>& stackTrace() const { return stackTrace_; }
    // "RemoteException{message: <message>, originalExceptionClass: <class>}"
    QString toString() const;

private:
    QString originalExceptionClass_;
    std::optional<QString> stackTrace_;
};

// The text form of a thrown object: "Exception: <message>" for IPC exceptions, the remote
// form for RemoteException, "<typeName>: <message>" for other project exceptions, what() for
// standard exceptions.
QString errorTextForm(const std::exception_ptr& error);
// The stable type name of a thrown object ("Exception" for standard exceptions without one,
// "Object" for anything else).
QString errorTypeName(const std::exception_ptr& error);
// The message that travels for a failure: its text form without a leading "Exception: ", or
// else without a leading "<type name>: ", or else unchanged.
QString errorMessage(const std::exception_ptr& error);
// The stack text that travels with a failure: a RemoteException's transported one, else empty
// (C++ exceptions carry no stack).
QString errorStackTrace(const std::exception_ptr& error);
// Whether a call failed because the helper went away (UnexpectedDisconnectException) or was not
// there (NotConnectedException): the next helper can be asked.
bool lostTheHelper(const std::exception_ptr& failure);

}  // namespace quillane
