#pragma once

#include "kit/async/stream.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/settings/preference_entry.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace quillane {

class ClientMethodChannel;
class EngineContext;

// A window's end of the channel of a repository kept in the helper's preferences, entry by
// entry (its other end: PreferenceAnswers). Each call keeps the channel for as long as it is
// awaited, so that it may outlive the repository that made it.
class IpcPreferenceCalls {
public:
    IpcPreferenceCalls(EngineContext& context, const QString& channel);

    template <class V, class A>
    QCoro::Task<V> get(const PreferenceEntry<V, A>& entry) const {
        return decoded(invoke(entry.getMethod, IpcValue()), entry.reply.decode);
    }
    template <class V, class A>
    QCoro::Task<> set(const PreferenceEntry<V, A>& entry, const A& value) const {
        return call(entry.setMethod, entry.argument.encode(value));
    }
    template <class V, class A>
    kit::Stream<V> watch(const PreferenceEntry<V, A>& entry) const {
        return kit::map(receive(entry.watchMethod), entry.reply.decode);
    }
    // A call whose answer is only that it is done ("clear").
    QCoro::Task<> call(const QString& method, IpcValue arguments = IpcValue()) const;

private:
    QCoro::Task<IpcValue> invoke(const QString& method, IpcValue arguments) const;
    kit::Stream<IpcValue> receive(const QString& method) const;
    template <class V>
    static QCoro::Task<V> decoded(QCoro::Task<IpcValue> reply, V (*decode)(const IpcValue&)) {
        const IpcValue value = co_await std::move(reply);
        co_return decode(value);
    }

    std::shared_ptr<ClientMethodChannel> channel_;
};

}  // namespace quillane
