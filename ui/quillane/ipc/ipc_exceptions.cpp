#include "ui/quillane/ipc/ipc_exceptions.h"

#include "kit/engine/platform_exception.h"

namespace quillane {

namespace {
const QString kExceptionPrefix = QStringLiteral("Exception: ");
}

QString IPCException::typeName() const { return QStringLiteral("IPCException"); }
QString ChannelNotFoundException::typeName() const { return QStringLiteral("ChannelNotFoundException"); }
QString HandlerNotSetException::typeName() const { return QStringLiteral("HandlerNotSetException"); }
QString ChannelAreadyExistsException::typeName() const { return QStringLiteral("ChannelAreadyExistsException"); }
QString NotConnectedException::typeName() const { return QStringLiteral("NotConnectedException"); }
QString ClientNotFoundException::typeName() const { return QStringLiteral("ClientNotFoundException"); }
QString UnexpectedDisconnectException::typeName() const { return QStringLiteral("UnexpectedDisconnectException"); }

RemoteException::RemoteException(QString message, QString originalExceptionClass, std::optional<QString> stackTrace)
    : IPCException(std::move(message)),
      originalExceptionClass_(std::move(originalExceptionClass)),
      stackTrace_(std::move(stackTrace)) {}

QString RemoteException::typeName() const { return QStringLiteral("RemoteException"); }

QString RemoteException::toString() const {
    return QStringLiteral("RemoteException{message: %1, originalExceptionClass: %2}").arg(message(), originalExceptionClass_);
}

QString errorTextForm(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteException& e) {
        return e.toString();
    } catch (const IPCException& e) {
        return kExceptionPrefix + e.message();
    } catch (const kit::PlatformException& e) {
        return e.message();
    } catch (const kit::Exception& e) {
        return e.typeName() + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Instance of unknown type");
    }
}

QString errorTypeName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const kit::Exception& e) {
        return e.typeName();
    } catch (const std::exception&) {
        return QStringLiteral("Exception");
    } catch (...) {
        return QStringLiteral("Object");
    }
}

QString errorMessage(const std::exception_ptr& error) {
    const QString text = errorTextForm(error);
    if (text.startsWith(kExceptionPrefix)) return text.mid(kExceptionPrefix.size());
    const QString typePrefix = errorTypeName(error) + QStringLiteral(": ");
    if (text.startsWith(typePrefix)) return text.mid(typePrefix.size());
    return text;
}

QString errorStackTrace(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteException& e) {
        return e.stackTrace().value_or(QString());
    } catch (...) {
        return QString();
    }
}

bool lostTheHelper(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UnexpectedDisconnectException&) {
        return true;
    } catch (const NotConnectedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace quillane
