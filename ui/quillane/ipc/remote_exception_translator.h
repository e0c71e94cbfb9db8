#pragma once

#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quillane {

// How a proxy raises a server-side failure again as the domain exception it was: by the
// transported type name. Unknown names stay RemoteException.
class RemoteExceptionTranslator {
public:
    using Make = std::function<std::exception_ptr(const RemoteException& remote)>;

    // An exception of type E built from the transported message.
    template <class E>
    RemoteExceptionTranslator& on(const QString& typeName) {
        return on(typeName, [](const RemoteException& remote) { return std::make_exception_ptr(E(remote.message())); });
    }
    RemoteExceptionTranslator& on(const QString& typeName, Make make) {
        makers_.insert(typeName, std::move(make));
        return *this;
    }

    // The domain exception for a RemoteException of a known type; anything else unchanged.
    std::exception_ptr translate(std::exception_ptr error) const;

    // The result of `task`, with its failure translated.
    template <class T>
    QCoro::Task<T> run(QCoro::Task<T> task) const {
        std::exception_ptr failure;
        try {
            T result = co_await std::move(task);
            co_return result;
        } catch (...) {
            failure = std::current_exception();
        }
        std::rethrow_exception(translate(failure));
    }

private:
    QHash<QString, Make> makers_;
};

}  // namespace quillane
