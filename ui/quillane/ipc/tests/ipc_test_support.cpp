/*
 * Joins one server engine and a growing list of client engines through a single relay, and drives
 * them all from the test's own thread. Nothing is delivered until a test pumps or awaits; elapse()
 * interleaves pumping with small clock steps. The refusal helpers turn the outcome of a call or a
 * stream into a string that a test can compare.
 */
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {

IpcFixture::IpcFixture() : errorHook_([this](std::exception_ptr error) { reported_.push_back(std::move(error)); }) { startServer(); }

IpcFixture::~IpcFixture() = default;

void IpcFixture::startServer() {
    serverEngine_ = std::make_unique<kit::EngineInstance>();
    relay_.attachServer(*serverEngine_);
    server_ = &EngineContext::attach(*serverEngine_);
    server_->setIsolateInfo(IsolateInfo{Module::zynhelper, false, 1, true});
}

void IpcFixture::killServer() {
    relay_.killServer();
    serverEngine_->shutDown();
}

EngineContext& IpcFixture::startClient(Module module) {
    clientEngines_.push_back(std::make_unique<kit::EngineInstance>());
    relay_.attachClient(*clientEngines_.back());
    EngineContext& context = EngineContext::attach(*clientEngines_.back());
    // The size is read after the push, so the first client gets 2, the next 3; the server took 1.
    context.setIsolateInfo(IsolateInfo{module, false, std::int64_t(clientEngines_.size() + 1), false});
    return context;
}

void IpcFixture::pump() {
    // Delivered work may post more, which a later round picks up; the bound ends the loop even if
    // work keeps reposting itself.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void IpcFixture::elapse(std::chrono::milliseconds by) {
    // A remainder rounds up to a whole step: 25 ms moves the clock by 30.
    for (auto done = std::chrono::milliseconds(0); done < by; done += std::chrono::milliseconds(10)) {
        clock_.elapse(std::chrono::milliseconds(10));
        pump();
    }
}

QString IpcFixture::refusalOf(ClientMethodChannel& raw, const char* method, IpcValue argument) {
    try {
        await(raw.invokeMethod(QString::fromLatin1(method), std::move(argument)));
    } catch (const RemoteException& e) {
        return e.message();
    }
    return QStringLiteral("<answered>");
}

QString IpcFixture::streamRefusalOf(ClientMethodChannel& raw, const char* method) {
    std::optional<QString> error;
    // Kept in a variable so that the subscription is still alive while pump() delivers the
    // refusal.
    auto subscription = raw.receiveBroadcastStream(QString::fromLatin1(method))
                            .listen([](const IpcValue&) {}, [&](std::exception_ptr e) { error = kit::describeException(e); });
    pump();
    return error.value_or(QStringLiteral("<not refused>"));
}

}  // namespace quillane::testing
