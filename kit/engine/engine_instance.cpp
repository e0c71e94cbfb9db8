#include "kit/engine/engine_instance.h"


#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace kit {

BinaryReply& BinaryReply::operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
        if (deliver_) std::exchange(deliver_, nullptr)(MessageBytes{});
        deliver_ = std::exchange(other.deliver_, nullptr);
    }
    return *this;
}

BinaryReply::~BinaryReply() {
    if (deliver_) std::exchange(deliver_, nullptr)(MessageBytes{});
}

void BinaryReply::send(ByteView bytes) { send(Bytes(bytes.begin(), bytes.end())); }

void BinaryReply::send(Bytes bytes) { send(MessageBytes(std::move(bytes))); }

void BinaryReply::send(MessageBytes bytes) {
    if (deliver_) std::exchange(deliver_, nullptr)(std::move(bytes));
}

namespace {

struct PairState;

// The callbacks of every engine pair on one thread, in the order they were posted. One posted
// Qt event runs them: those queued by then and those queued while they run, so that a message,
// the answers it leads to and their answers take one pass of the event loop, not one pass each.
// A pass stops after kPassBudget callbacks, so that engines talking to each other without end
// never starve the rest of the event loop. Should a callback run a nested event loop, the
// dispatcher's awake/aboutToBlock signals post a wake-up for whatever waits, so delivery goes on
// there.
class DeliveryQueue {
public:
    static constexpr int kPassBudget = 256;

    // The queue of the calling thread.
    static const std::shared_ptr<DeliveryQueue>& current() {
        thread_local const std::shared_ptr<DeliveryQueue> queue = std::make_shared<DeliveryQueue>();
        return queue;
    }

    DeliveryQueue() : thread_(QThread::currentThread()) {}
    QThread* thread() const { return thread_; }

    void push(const PairState* owner, std::weak_ptr<PairState> weak, std::function<void()> callback) {
        entries_.push_back(Entry{owner, std::move(weak), std::move(callback)});
        // While callbacks run or a batch is open, whoever runs them takes this one too.
        if (depth_ == 0) wake();
    }

    // Takes out every callback of the pair; the caller destroys them.
    std::vector<std::function<void()>> take(const PairState* owner) {
        std::vector<std::function<void()>> taken;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->owner == owner) {
                taken.push_back(std::move(it->callback));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

    void open_batch() { ++depth_; }
    void close_batch() {
        --depth_;
        drain();
    }

private:
    struct Entry {
        const PairState* owner;
        std::weak_ptr<PairState> weak;
        std::function<void()> callback;
    };

    // Posts one wake-up for the waiting callbacks unless one is pending.
    void wake() {
        if (wake_posted_ || entries_.empty()) return;
        hook_dispatcher();
        wake_posted_ = true;
        QMetaObject::invokeMethod(
            &target_,
            [this] {
                wake_posted_ = false;
                drain();
            },
            Qt::QueuedConnection);
    }

    void hook_dispatcher() {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread_);
        if (!dispatcher || dispatcher == hooked_) return;
        hooked_ = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &target_, [this] { wake(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &target_, [this] { wake(); });
    }

    void drain();

    QThread* thread_;
    QObject target_;
    QPointer<QAbstractEventDispatcher> hooked_;
    std::deque<Entry> entries_;
    int depth_ = 0;
    bool wake_posted_ = false;
};

// The state both ends of a pair share. Callbacks go through the thread's delivery queue;
// shut-down takes this pair's callbacks out of it, so nothing is delivered into a dead engine.
// A callback posted from another thread first crosses to the engine's thread through `guard`.
struct PairState : std::enable_shared_from_this<PairState> {
    std::map<std::string, BinaryMessageHandler> handlers[2];
    std::shared_ptr<DeliveryQueue> queue = DeliveryQueue::current();
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    bool closed = false;
    ErrorHook error_hook;
    Clock* clock = nullptr;
    TimerFactory* timers = nullptr;

    void post(std::function<void()> callback) {
        if (closed || !guard) return;
        if (QThread::currentThread() != queue->thread()) {
            QMetaObject::invokeMethod(
                guard.get(),
                [weak = weak_from_this(), callback = std::move(callback)]() mutable {
                    if (auto self = weak.lock()) self->post(std::move(callback));
                },
                Qt::QueuedConnection);
            return;
        }
        queue->push(this, weak_from_this(), std::move(callback));
    }

    // Runs one delivered callback with the engine's error hook and clock.
    void run(std::function<void()>& callback) {
        std::optional<ErrorHookScope> hook;
        if (error_hook) hook.emplace(error_hook);
        std::optional<ClockScope> time;
        if (clock && timers) time.emplace(*clock, *timers);
        try {
            callback();
        } catch (...) {
            reportError(std::current_exception());
        }
    }

    void deliver(int to, const std::string& channel, const MessageBytes& message, const BinaryReplyCallback& onReply) {
        if (closed) return;
        BinaryReply reply;
        if (onReply) {
            reply = BinaryReply([weak = weak_from_this(), onReply](MessageBytes answer) {
                if (auto self = weak.lock()) {
                    self->post([onReply, answer = std::move(answer)] { onReply(answer); });
                }
            });
        }
        const auto found = handlers[to].find(channel);
        if (found == handlers[to].end() || !found->second) return;  // the reply answers with zero bytes
        // A copy: the handler may replace or remove itself while it runs.
        const BinaryMessageHandler handler = found->second;
        handler(message, std::move(reply));
    }
};

void DeliveryQueue::drain() {
    ++depth_;
    for (int budget = kPassBudget; budget > 0 && !entries_.empty(); --budget) {
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        if (auto self = entry.weak.lock(); self && !self->closed) self->run(entry.callback);
    }
    --depth_;
    wake();  // what is left over waits for the next pass
}

class End final : public BinaryMessenger {
public:
    End(std::shared_ptr<PairState> state, int side) : state_(std::move(state)), side_(side) {}

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        if (handler) {
            if (!state_->closed) state_->handlers[side_][channel] = std::move(handler);
        } else {
            // Take the handler out before destroying it: its destructor may touch the table.
            BinaryMessageHandler old;
            if (auto found = state_->handlers[side_].find(channel); found != state_->handlers[side_].end()) {
                old = std::move(found->second);
                state_->handlers[side_].erase(found);
            }
        }
    }

    using BinaryMessenger::send;
    void send(const std::string& channel, MessageBytes message, BinaryReplyCallback onReply) override {
        state_->post([weak = std::weak_ptr<PairState>(state_), to = 1 - side_, channel, message = std::move(message),
                      onReply = std::move(onReply)] {
            if (auto self = weak.lock()) self->deliver(to, channel, message, onReply);
        });
    }

private:
    std::shared_ptr<PairState> state_;
    int side_;
};

}  // namespace

struct EngineInstance::Impl {
    Entrypoint entrypoint;
    std::shared_ptr<PairState> pair = std::make_shared<PairState>();
    End platform{pair, 0};
    End ui{pair, 1};
    std::vector<std::shared_ptr<void>> kept;
    std::map<std::type_index, std::shared_ptr<void>> objects;
    bool launched = false;
};

EngineInstance::EngineInstance(Entrypoint entrypoint) : impl_(std::make_unique<Impl>()) {
    impl_->entrypoint = std::move(entrypoint);
}

EngineInstance::~EngineInstance() { shutDown(); }

BinaryMessenger& EngineInstance::binaryMessenger() { return impl_->platform; }
BinaryMessenger& EngineInstance::uiMessenger() { return impl_->ui; }

bool EngineInstance::launch() {
    if (impl_->launched || impl_->pair->closed) return false;
    impl_->launched = true;
    if (impl_->entrypoint) {
        impl_->pair->post([this] {
            if (impl_->entrypoint) impl_->entrypoint(*this);
        });
    }
    return true;
}

void EngineInstance::shutDown() {
    PairState& pair = *impl_->pair;
    if (pair.closed) return;
    pair.closed = true;
    // The UI program's objects go first; anything they send on the way out is dropped.
    auto kept = std::move(impl_->kept);
    kept.clear();
    auto objects = std::move(impl_->objects);
    objects.clear();
    auto handlers0 = std::move(pair.handlers[0]);
    auto handlers1 = std::move(pair.handlers[1]);
    handlers0.clear();
    handlers1.clear();
    auto queued = pair.queue->take(&pair);
    queued.clear();
    auto guard = std::move(pair.guard);
    guard.reset();
}

void EngineInstance::setErrorHook(ErrorHook hook) { impl_->pair->error_hook = std::move(hook); }

void EngineInstance::setClock(Clock* clock, TimerFactory* timers) {
    impl_->pair->clock = clock;
    impl_->pair->timers = timers;
}

bool EngineInstance::isRunning() const { return impl_->launched && !impl_->pair->closed; }
bool EngineInstance::isShutDown() const { return impl_->pair->closed; }

void EngineInstance::keepAlive(std::shared_ptr<void> object) {
    if (!impl_->pair->closed) impl_->kept.push_back(std::move(object));
}

std::shared_ptr<void>& EngineInstance::objectSlot(std::type_index type) { return impl_->objects[type]; }

DeliveryBatch::DeliveryBatch() : queue_(DeliveryQueue::current()) { DeliveryQueue::current()->open_batch(); }

DeliveryBatch::~DeliveryBatch() { static_cast<DeliveryQueue*>(queue_.get())->close_batch(); }

BinaryMessenger& PluginRegistrar::messenger() const { return engine_.binaryMessenger(); }

PluginRegistry& PluginRegistry::global() {
    static PluginRegistry registry;
    return registry;
}

bool PluginRegistry::registerClass(const std::string& className, PluginRegisterFunction registerWithRegistrar) {
    std::lock_guard lock(mutex_);
    return classes_.emplace(className, std::move(registerWithRegistrar)).second;
}

PluginRegisterFunction PluginRegistry::find(const std::string& className) const {
    std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    return found == classes_.end() ? PluginRegisterFunction() : found->second;
}

}  // namespace kit
