#include "kit/engine/engine_instance.h"


#include <QObject>

#include <map>
#include <optional>
#include <vector>

namespace kit {

BinaryReply& BinaryReply::operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
        if (deliver_) std::exchange(deliver_, nullptr)(Bytes{});
        deliver_ = std::exchange(other.deliver_, nullptr);
    }
    return *this;
}

BinaryReply::~BinaryReply() {
    if (deliver_) std::exchange(deliver_, nullptr)(Bytes{});
}

void BinaryReply::send(ByteView bytes) { send(Bytes(bytes.begin(), bytes.end())); }

void BinaryReply::send(Bytes bytes) {
    if (deliver_) std::exchange(deliver_, nullptr)(std::move(bytes));
}

namespace {

// The state both ends of a pair share. Posted callbacks go to `guard`; destroying it at shut-down
// drops every callback that has not run, so nothing is delivered into a dead engine.
struct PairState : std::enable_shared_from_this<PairState> {
    std::map<std::string, BinaryMessageHandler> handlers[2];
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    bool closed = false;
    ErrorHook error_hook;
    Clock* clock = nullptr;
    TimerFactory* timers = nullptr;

    void post(std::function<void()> callback) {
        if (closed || !guard) return;
        QMetaObject::invokeMethod(
            guard.get(),
            [weak = weak_from_this(), callback = std::move(callback)] {
                auto self = weak.lock();
                if (!self) return;
                std::optional<ErrorHookScope> hook;
                if (self->error_hook) hook.emplace(self->error_hook);
                std::optional<ClockScope> time;
                if (self->clock && self->timers) time.emplace(*self->clock, *self->timers);
                try {
                    callback();
                } catch (...) {
                    reportError(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    }

    void deliver(int to, const std::string& channel, const Bytes& message, const BinaryReplyCallback& onReply) {
        if (closed) return;
        BinaryReply reply;
        if (onReply) {
            reply = BinaryReply([weak = weak_from_this(), onReply](Bytes answer) {
                if (auto self = weak.lock()) {
                    self->post([onReply, answer = std::move(answer)] { onReply(answer); });
                }
            });
        }
        const auto found = handlers[to].find(channel);
        if (found == handlers[to].end() || !found->second) return;  // the reply answers with zero bytes
        // A copy: the handler may replace or remove itself while it runs.
        const BinaryMessageHandler handler = found->second;
        handler(ByteView(message), std::move(reply));
    }
};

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

    void send(const std::string& channel, Bytes message, BinaryReplyCallback onReply) override {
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
    auto handlers0 = std::move(pair.handlers[0]);
    auto handlers1 = std::move(pair.handlers[1]);
    handlers0.clear();
    handlers1.clear();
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
