#pragma once

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/stream.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <optional>
#include <tuple>
#include <type_traits>

// Operators over kit::Stream. Each returns a cold stream that, per listen, listens to its
// source(s) and cancels them when its own listener cancels or when it is done. The result is a
// broadcast stream when every source is one. Errors of the sources pass through unchanged and do
// not end the stream; an exception thrown by a user function becomes an error event.
namespace kit {

namespace detail {

template <class T>
using SinkPtr = std::shared_ptr<StreamSink<T>>;
template <class T>
using WeakSink = std::weak_ptr<StreamSink<T>>;

// Runs `body` on the sink if it is still there, turning an exception into an error event.
template <class U, class Body>
void withSink(const WeakSink<U>& weak, Body&& body) {
    auto sink = weak.lock();
    if (!sink || !sink->isActive()) return;
    try {
        body(*sink);
    } catch (...) {
        sink->addError(std::current_exception());
    }
}

template <class U>
std::function<void(std::exception_ptr)> forwardErrors(const WeakSink<U>& weak) {
    return [weak](std::exception_ptr e) { withSink(weak, [&](StreamSink<U>& s) { s.addError(e); }); };
}

template <class U>
std::function<void()> closeOnDone(const WeakSink<U>& weak) {
    return [weak] { withSink(weak, [](StreamSink<U>& s) { s.close(); }); };
}

// The common shape of the one-source operators: `makeHandler()` gives a fresh per-listen
// handler called as handler(sink, value) for each source event; done closes the result.
template <class U, class T, class MakeHandler>
Stream<U> transform(const Stream<T>& source, MakeHandler makeHandler) {
    return Stream<U>::create(source.isBroadcast(), [source, makeHandler](const SinkPtr<U>& sink) {
        WeakSink<U> weak = sink;
        auto handler = std::make_shared<decltype(makeHandler())>(makeHandler());
        sink->addResource(source.listen(
            [weak, handler](const T& value) { withSink(weak, [&](StreamSink<U>& s) { (*handler)(s, value); }); },
            forwardErrors(weak), closeOnDone(weak)));
    });
}

// Counts the sources of a combining operator that have delivered a value and that are done.
struct CombineProgress {
    explicit CombineProgress(std::size_t sources) : hasValue(sources, false) {}
    // Returns whether all sources have now delivered at least one value.
    bool markValue(std::size_t index);
    // Returns whether the combined stream is over: all sources done, or this one done without
    // ever delivering (so nothing can be combined any more).
    bool markDone(std::size_t index);

    std::vector<bool> hasValue;
    std::size_t withValue = 0;
    std::size_t done = 0;
};

template <class T>
bool allBroadcast(const std::vector<Stream<T>>& streams) {
    for (const auto& s : streams) {
        if (!s.isBroadcast()) return false;
    }
    return true;
}

template <class R, class... Ts, class Combine>
Stream<R> combineTuple(std::tuple<Stream<Ts>...> sources, Combine combine) {
    const bool broadcast = std::apply([](const auto&... s) { return (s.isBroadcast() && ...); }, sources);
    return Stream<R>::create(broadcast, [sources, combine](const SinkPtr<R>& sink) {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
            CombineProgress progress{sizeof...(Ts)};
        };
        auto state = std::make_shared<State>();
        WeakSink<R> weak = sink;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (sink->addResource(std::get<I>(sources).listen(
                 [weak, state, combine](const auto& v) {
                     withSink(weak, [&](StreamSink<R>& s) {
                         std::get<I>(state->latest) = v;
                         if (!state->progress.markValue(I)) return;
                         s.add(std::apply([&](const auto&... latest) { return combine(*latest...); }, state->latest));
                     });
                 },
                 forwardErrors(weak),
                 [weak, state] {
                     if (state->progress.markDone(I)) closeOnDone(weak)();
                 })),
             ...);
        }(std::index_sequence_for<Ts...>{});
    });
}

}  // namespace detail

// Each value replaced by f(value).
template <class T, class F, class U = std::decay_t<std::invoke_result_t<F&, const T&>>>
Stream<U> map(const Stream<T>& source, F f) {
    return detail::transform<U>(source, [f] { return [f](StreamSink<U>& sink, const T& v) { sink.add(f(v)); }; });
}

// The values for which test(value) holds.
template <class T, class Pred>
Stream<T> where(const Stream<T>& source, Pred test) {
    return detail::transform<T>(source, [test] {
        return [test](StreamSink<T>& sink, const T& v) {
            if (test(v)) sink.add(v);
        };
    });
}

// Drops a value equal to the one delivered just before it (distinct until changed).
template <class T, class Eq = std::equal_to<T>>
Stream<T> distinct(const Stream<T>& source, Eq equals = Eq{}) {
    return detail::transform<T>(source, [equals] {
        return [equals, previous = std::optional<T>()](StreamSink<T>& sink, const T& v) mutable {
            if (previous && equals(*previous, v)) return;
            previous = v;
            sink.add(v);
        };
    });
}

// The first `count` values, then done (cancelling the source). A count of 0 or less is done at
// once without listening to the source.
template <class T>
Stream<T> take(const Stream<T>& source, int count) {
    if (count <= 0) return Stream<T>::create(source.isBroadcast(), [](const detail::SinkPtr<T>& s) { s->close(); });
    return detail::transform<T>(source, [count] {
        return [count, seen = 0](StreamSink<T>& sink, const T& v) mutable {
            sink.add(v);
            if (++seen >= count) sink.close();
        };
    });
}

// The values up to the first for which test(value) fails; then done (cancelling the source).
template <class T, class Pred>
Stream<T> takeWhile(const Stream<T>& source, Pred test) {
    return detail::transform<T>(source, [test] {
        return [test](StreamSink<T>& sink, const T& v) {
            if (test(v)) {
                sink.add(v);
            } else {
                sink.close();
            }
        };
    });
}

// The first value, then each value that comes at least `window` after the last one passed: at
// most one value per window, the first of each. Timed on the clock of the context that listens.
template <class T>
Stream<T> throttleFirst(const Stream<T>& source, Micros window) {
    return detail::transform<T>(source, [window] {
        return [window, clock = &currentClock(), last = std::optional<std::int64_t>()](StreamSink<T>& sink, const T& v) mutable {
            const std::int64_t now = clock->nowMicros();
            if (last && now - *last < window.count()) return;
            last = now;
            sink.add(v);
        };
    });
}

// `first` to each listener, at once, then the source's events.
template <class T>
Stream<T> startWith(const Stream<T>& source, T first) {
    return Stream<T>::create(source.isBroadcast(), [source, first](const detail::SinkPtr<T>& sink) {
        sink->add(first);
        detail::WeakSink<T> weak = sink;
        sink->addResource(source.listen([weak](const T& v) { detail::withSink(weak, [&](StreamSink<T>& s) { s.add(v); }); },
                                        detail::forwardErrors(weak), detail::closeOnDone(weak)));
    });
}

// The events of all sources as they come; done when all are done.
template <class T>
Stream<T> merge(std::vector<Stream<T>> sources) {
    return Stream<T>::create(detail::allBroadcast(sources), [sources](const detail::SinkPtr<T>& sink) {
        detail::WeakSink<T> weak = sink;
        auto remaining = std::make_shared<std::size_t>(sources.size());
        if (sources.empty()) sink->close();
        for (const auto& source : sources) {
            sink->addResource(source.listen(
                [weak](const T& v) { detail::withSink(weak, [&](StreamSink<T>& s) { s.add(v); }); },
                detail::forwardErrors(weak), [weak, remaining] {
                    if (--*remaining == 0) detail::closeOnDone(weak)();
                }));
        }
    });
}

// For each source value, the events of the stream f(value), until the next source value
// replaces (cancels) it. Done when the source and the current inner stream are done.
template <class T, class F, class S = std::decay_t<std::invoke_result_t<F&, const T&>>>
S switchMap(const Stream<T>& source, F f) {
    using U = typename S::value_type;
    struct State {
        Subscription inner;
        std::uint64_t generation = 0;
        bool innerActive = false;
        bool sourceDone = false;
    };
    return S::create(source.isBroadcast(), [source, f](const detail::SinkPtr<U>& sink) {
        detail::WeakSink<U> weak = sink;
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weakState = state;
        sink->addResource(source.listen(
            [weak, weakState, f](const T& v) {
                detail::withSink(weak, [&](StreamSink<U>&) {
                    auto st = weakState.lock();
                    if (!st) return;
                    st->inner.cancel();
                    const auto generation = ++st->generation;
                    st->innerActive = true;
                    S inner = f(v);
                    auto subscription = inner.listen(
                        [weak](const U& u) { detail::withSink(weak, [&](StreamSink<U>& out) { out.add(u); }); },
                        detail::forwardErrors(weak), [weak, weakState, generation] {
                            auto current = weakState.lock();
                            if (!current || current->generation != generation) return;
                            current->innerActive = false;
                            if (current->sourceDone) detail::closeOnDone(weak)();
                        });
                    // The inner stream may have ended inside listen(), or a newer value may
                    // already have replaced it.
                    if (st->generation == generation && st->innerActive) st->inner = std::move(subscription);
                });
            },
            detail::forwardErrors(weak), [weak, weakState] {
                auto st = weakState.lock();
                if (!st) return;
                st->sourceDone = true;
                if (!st->innerActive) detail::closeOnDone(weak)();
            }));
        sink->addResource(Subscription([state] { state->inner.cancel(); }));
    });
}

// Once every source has delivered a value: combine(latest of each) after each event of any
// source. Done when all sources are done, or when one is done without having delivered.
template <class A, class B, class Combine, class R = std::decay_t<std::invoke_result_t<Combine&, const A&, const B&>>>
Stream<R> combineLatest(const Stream<A>& a, const Stream<B>& b, Combine combine) {
    return detail::combineTuple<R>(std::make_tuple(a, b), std::move(combine));
}

template <class A, class B, class C, class Combine,
          class R = std::decay_t<std::invoke_result_t<Combine&, const A&, const B&, const C&>>>
Stream<R> combineLatest(const Stream<A>& a, const Stream<B>& b, const Stream<C>& c, Combine combine) {
    return detail::combineTuple<R>(std::make_tuple(a, b, c), std::move(combine));
}

// The same for any number of sources of one type: the latest values as a list, in source
// order. No sources: done at once.
template <class T>
Stream<std::vector<T>> combineLatest(std::vector<Stream<T>> sources) {
    using R = std::vector<T>;
    return Stream<R>::create(detail::allBroadcast(sources), [sources](const detail::SinkPtr<R>& sink) {
        struct State {
            std::vector<std::optional<T>> latest;
            detail::CombineProgress progress;
        };
        auto state = std::make_shared<State>(State{std::vector<std::optional<T>>(sources.size()),
                                                   detail::CombineProgress(sources.size())});
        detail::WeakSink<R> weak = sink;
        if (sources.empty()) sink->close();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sink->addResource(sources[i].listen(
                [weak, state, i](const T& v) {
                    detail::withSink(weak, [&](StreamSink<R>& s) {
                        state->latest[i] = v;
                        if (!state->progress.markValue(i)) return;
                        R values;
                        values.reserve(state->latest.size());
                        for (const auto& latest : state->latest) values.push_back(*latest);
                        s.add(values);
                    });
                },
                detail::forwardErrors(weak), [weak, state, i] {
                    if (state->progress.markDone(i)) detail::closeOnDone(weak)();
                }));
        }
    });
}

// A value only once `quiet` has passed without another one (each value restarts the wait),
// timed by the timers of the context current at listen. A value still waiting when the source
// is done goes out at once, before done.
template <class T>
Stream<T> debounce(const Stream<T>& source, Micros quiet) {
    return Stream<T>::create(source.isBroadcast(), [source, quiet](const detail::SinkPtr<T>& sink) {
        struct State {
            TimerFactory* timers = &currentTimers();
            std::optional<T> pending;
            std::shared_ptr<Timer> timer;

            void stopTimer() {
                if (timer) timer->cancel();
                timer.reset();
            }
            void emitPending(const detail::WeakSink<T>& weak) {
                if (!pending) return;
                T value = std::move(*pending);
                pending.reset();
                detail::withSink(weak, [&](StreamSink<T>& s) { s.add(value); });
            }
        };
        auto state = std::make_shared<State>();
        detail::WeakSink<T> weak = sink;
        sink->addResource(source.listen(
            [weak, state, quiet](const T& v) {
                state->pending = v;
                state->stopTimer();
                state->timer = state->timers->startTimer(quiet, [weak, ws = std::weak_ptr<State>(state)] {
                    if (auto st = ws.lock()) st->emitPending(weak);
                });
            },
            detail::forwardErrors(weak), [weak, state] {
                state->stopTimer();
                state->emitPending(weak);
                detail::closeOnDone(weak)();
            }));
        sink->addResource(Subscription([state] { state->stopTimer(); }));
    });
}

// The values collected over each `period` (from the listen on, by the timers of the context
// current at listen), as one list per period that had any. What is left when the source is
// done goes out before done.
template <class T>
Stream<std::vector<T>> bufferTime(const Stream<T>& source, Micros period) {
    using R = std::vector<T>;
    return Stream<R>::create(source.isBroadcast(), [source, period](const detail::SinkPtr<R>& sink) {
        struct State {
            R buffer;
            std::shared_ptr<Timer> timer;

            void flush(const detail::WeakSink<R>& weak) {
                if (buffer.empty()) return;
                R out = std::exchange(buffer, R{});
                detail::withSink(weak, [&](StreamSink<R>& s) { s.add(out); });
            }
        };
        auto state = std::make_shared<State>();
        detail::WeakSink<R> weak = sink;
        state->timer = currentTimers().startPeriodic(period, [weak, ws = std::weak_ptr<State>(state)] {
            if (auto st = ws.lock()) st->flush(weak);
        });
        sink->addResource(source.listen([state](const T& v) { state->buffer.push_back(v); },
                                        detail::forwardErrors(weak), [weak, state] {
                                            state->timer->cancel();
                                            state->flush(weak);
                                            detail::closeOnDone(weak)();
                                        }));
        sink->addResource(Subscription([state] { state->timer->cancel(); }));
    });
}

namespace detail {

template <class Task>
struct TaskResult;
template <class U>
struct TaskResult<QCoro::Task<U>> {
    using type = U;
};

template <class T, class U>
struct AsyncMapState {
    std::function<QCoro::Task<U>(const T&)> f;
    std::deque<T> queue;
    bool running = false;
    bool sourceDone = false;
};

// Works through the queue one value at a time; each task starts only after the previous one
// has finished, so results come out in input order.
template <class T, class U>
QCoro::Task<> runAsyncMap(std::shared_ptr<AsyncMapState<T, U>> state, WeakSink<U> weak) {
    state->running = true;
    while (!state->queue.empty()) {
        if (auto sink = weak.lock(); !sink || !sink->isActive()) {
            state->queue.clear();
            break;
        }
        const T value = std::move(state->queue.front());
        state->queue.pop_front();
        std::optional<U> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await state->f(value));
        } catch (...) {
            error = std::current_exception();
        }
        withSink(weak, [&](StreamSink<U>& s) {
            if (error) {
                s.addError(error);
            } else {
                s.add(*result);
            }
        });
    }
    state->running = false;
    if (state->sourceDone) closeOnDone(weak)();
}

}  // namespace detail

// Each value replaced by the result of the task f(value). The tasks run one after another in
// input order (a value that arrives while a task runs waits in a queue), so results keep the
// input order; a failed task gives an error event in its place. Done after the source is done
// and the last task has finished. After cancel, queued values are dropped and the result of a
// task still running is discarded.
template <class T, class F, class U = typename detail::TaskResult<std::invoke_result_t<F&, const T&>>::type>
Stream<U> asyncMap(const Stream<T>& source, F f) {
    using State = detail::AsyncMapState<T, U>;
    return Stream<U>::create(source.isBroadcast(), [source, f](const detail::SinkPtr<U>& sink) {
        auto state = std::make_shared<State>();
        state->f = f;
        detail::WeakSink<U> weak = sink;
        sink->addResource(source.listen(
            [weak, state](const T& v) {
                state->queue.push_back(v);
                if (!state->running) startDetached(detail::runAsyncMap(state, weak));
            },
            detail::forwardErrors(weak), [weak, state] {
                state->sourceDone = true;
                if (!state->running) detail::closeOnDone(weak)();
            }));
    });
}

namespace detail {
[[noreturn]] void throwNoElement();

// Listens until `onData` or the end decides the result; the subscription is cancelled before
// the waiting caller resumes.
template <class R, class T, class OnData, class OnDone>
QCoro::Task<R> awaitStream(Stream<T> stream, OnData onData, OnDone onDone) {
    Completer<R> completer;
    auto subscription = std::make_shared<Subscription>();
    std::weak_ptr<Subscription> weak = subscription;
    auto finish = [completer, weak](auto&& complete) mutable {
        if (completer.isCompleted()) return;
        if (auto held = weak.lock()) held->cancel();
        complete(completer);
    };
    *subscription = stream.listen(
        [finish, onData](const T& value) mutable { onData(value, finish); },
        [finish](std::exception_ptr error) mutable { finish([&](Completer<R>& c) { c.completeError(error); }); },
        [finish, onDone]() mutable { finish([&](Completer<R>& c) { c.completeWith(onDone); }); });
    if (completer.isCompleted()) subscription->cancel();
    co_return co_await completer.future();
}

}  // namespace detail

// The first value of the stream (then its subscription is cancelled). Fails with the stream's
// first error, or with StateError "No element" when it is done without a value.
template <class T>
QCoro::Task<T> first(const Stream<T>& stream) {
    return detail::awaitStream<T>(
        stream, [](const T& value, auto& finish) { finish([&](Completer<T>& c) { c.complete(value); }); },
        []() -> T { detail::throwNoElement(); });
}

// All values of the stream until it is done. Fails with the stream's first error.
template <class T>
QCoro::Task<std::vector<T>> toList(const Stream<T>& stream) {
    auto values = std::make_shared<std::vector<T>>();
    return detail::awaitStream<std::vector<T>>(
        stream, [values](const T& value, auto&) { values->push_back(value); }, [values] { return std::move(*values); });
}

}  // namespace kit
