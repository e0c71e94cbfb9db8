#pragma once

#include "kit/async/stream.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/preference_entry.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <utility>

namespace quillane {

class EngineContext;

// The helper's end of the channel of a repository kept in its preferences (the window's end:
// IpcPreferenceCalls), over the repository `R`: each answer calls one of the repository's
// methods and replies with its value encoded, or null once it is done; each stream is one of its
// watches, encoded. A malformed argument is refused as its codec refuses it, and nothing is
// called. An entry gives the method's name and codec; a value kept otherwise names its own.
template <class R>
class PreferenceAnswers {
public:
    explicit PreferenceAnswers(std::shared_ptr<R> repository) : repository_(std::move(repository)) {}

    template <class V, class A, class C>
    PreferenceAnswers& get(const PreferenceEntry<V, A>& entry, QCoro::Task<V> (C::*read)()) {
        return get(entry.getMethod, read, entry.reply.encode);
    }
    template <class V, class C>
    PreferenceAnswers& get(const QString& method, QCoro::Task<V> (C::*read)(), IpcValue (*encode)(const V&)) {
        answers_[method] = [r = repository_, read, encode](IpcValue) { return replied(r, read, encode); };
        return *this;
    }
    template <class V, class A, class C>
    PreferenceAnswers& set(const PreferenceEntry<V, A>& entry, QCoro::Task<> (C::*write)(A)) {
        return answer(entry.setMethod, write, entry.argument.decode);
    }
    template <class V, class A, class C>
    PreferenceAnswers& watch(const PreferenceEntry<V, A>& entry, kit::Stream<V> (C::*watching)()) {
        return watch(entry.watchMethod, watching, entry.reply.encode);
    }
    template <class V, class C>
    PreferenceAnswers& watch(const QString& method, kit::Stream<V> (C::*watching)(), IpcValue (*encode)(const V&)) {
        streams_[method] = [r = repository_, watching, encode](const IpcValue&) { return kit::map(((*r).*watching)(), encode); };
        return *this;
    }
    // A method that takes no argument ("clear").
    template <class C>
    PreferenceAnswers& answer(const QString& method, QCoro::Task<> (C::*run)()) {
        answers_[method] = [r = repository_, run](IpcValue) { return done(r, run); };
        return *this;
    }
    // A method that takes one argument, read with `decode`.
    template <class A, class C>
    PreferenceAnswers& answer(const QString& method, QCoro::Task<> (C::*run)(A), A (*decode)(const IpcValue&)) {
        answers_[method] = [r = repository_, run, decode](IpcValue arguments) { return doneWith(r, run, decode(arguments)); };
        return *this;
    }

    // The channel's handler, refusing other methods and streams as asked.
    std::shared_ptr<IpcStreamChannelHandler> serve(EngineContext& context, const QString& channel, IpcStreamChannelHandler::MethodCalls methodCalls,
                                                   IpcStreamChannelHandler::OtherStreams otherStreams) {
        return std::make_shared<IpcStreamChannelHandler>(context, channel, std::move(streams_), methodCalls, std::move(answers_), otherStreams);
    }

private:
    template <class V, class C>
    static QCoro::Task<IpcValue> replied(std::shared_ptr<R> r, QCoro::Task<V> (C::*read)(), IpcValue (*encode)(const V&)) {
        auto reading = ((*r).*read)();
        const V value = co_await std::move(reading);
        co_return encode(value);
    }
    template <class C>
    static QCoro::Task<IpcValue> done(std::shared_ptr<R> r, QCoro::Task<> (C::*run)()) {
        auto running = ((*r).*run)();
        co_await std::move(running);
        co_return IpcValue();
    }
    template <class A, class C>
    static QCoro::Task<IpcValue> doneWith(std::shared_ptr<R> r, QCoro::Task<> (C::*run)(A), A argument) {
        auto running = ((*r).*run)(std::move(argument));
        co_await std::move(running);
        co_return IpcValue();
    }

    std::shared_ptr<R> repository_;
    std::map<QString, IpcStreamChannelHandler::MethodAnswer> answers_;
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams_;
};

}  // namespace quillane
