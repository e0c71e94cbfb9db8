/*
 * Builds a dictation's view model whose calls outward mostly land in something the test owns: a
 * list of strings, a stream controller or the loopback backend. The constructor only wires it;
 * `initialize` starts it, and `listening` does that and then waits for the first message at the
 * backend. From there a test feeds events through the controllers or `serverSays`, waits with
 * `until` and its variants, and compares the recorded strings.
 */
#pragma once

// A dictation's view model over a loopback voice backend, with the settings, connection and
// languages as streams the test feeds and a microphone whose chunks the test adds.
#include "kit/async/fake_clock.h"
#include "kit/async/stream_controller.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/tests/talk_test_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillane::talk::testing {

namespace wire = zynpowers::talk::v1;

// 16-bit samples well above the silence threshold.
inline QByteArray loud(qsizetype bytes) {
    QByteArray out(bytes, '\0');
    // An odd length leaves its last byte zero: for 5 bytes, samples are written at 0 and 2, and
    // byte 4 stays as filled.
    for (qsizetype i = 0; i + 1 < bytes; i += 2) {
        const qint16 sample = 20000;
        std::memcpy(out.data() + i, &sample, 2);
    }
    return out;
}

// The functions given to the view model capture `this`, so a rig has to stay at one address for as
// long as they may be called.
struct Dictation : VoiceRig {
    explicit Dictation(bool microphoneStarts = true) {
        TalkBaseViewModel::Collaborators base{
            std::make_shared<TalkBreadcrumbLogger>(*errors),
            [this]() -> QCoro::Task<DialogSet> { co_return dialogs; },
            [this](DoNotShowAgainDialogType) -> QCoro::Task<> {
                calls.append(QStringLiteral("do not ask again"));
                co_return;
            },
            [](bool) -> QCoro::Task<> { co_return; },
            [this] { return account.stream(); },
            [this](QString code) -> QCoro::Task<> {
                calls.append(QStringLiteral("save language ") + code);
                co_return;
            },
            [this] { return connection.stream(); },
            [this] { return languages.stream(); },
        };
        TalkViewModel::Microphone microphone{
            [this, microphoneStarts]() -> QCoro::Task<kit::Stream<QByteArray>> {
                calls.append(QStringLiteral("start"));
                // Thrown inside the coroutine, so the caller meets it on awaiting the task, and
                // "start" is already in `calls` by then.
                if (!microphoneStarts)
                    throw kit::StateError(QStringLiteral("Microphone permission is not granted"));
                // Each start replaces the controller, so `chunks` feeds the latest recording only
                // and is empty before the first start.
                chunks.emplace();
                co_return chunks->stream();
            },
            recordingMicrophone(calls),
        };
        TalkViewModel::Dictation dictation{
            errors,
            [this] {
                // Each connection's language as the backend's address would carry it.
                const auto breadcrumbs = std::make_shared<TalkBreadcrumbLogger>(*errors);
                const auto makeApi = [this, breadcrumbs] {
                    return std::make_shared<TalkApi>(errors, breadcrumbs,
                                                     [this](QString, QString language, QString) -> QCoro::Task<std::unique_ptr<kit::WebSocketChannel>> {
                                                         // All connections go to one url, so the language of
                                                         // each shows only here; it is noted before the
                                                         // channel is made.
                                                         connectedLanguages.append(language);
                                                         co_return std::make_unique<kit::WebSocketChannel>(backend.url());
                                                     });
                };
                TalkSession::Collaborators collaborators{errors, breadcrumbs, makeApi,
                                                         deviceInfo(),
                                                         writers()};
                return std::make_shared<TalkSession>(std::move(collaborators));
            },
            std::move(microphone),
            nullptr,
            nullptr,
        };
        vm = std::make_shared<TalkViewModel>(std::move(base), std::move(dictation));
    }
    // Disposes while the controllers and the clock still exist; the check allows for a test that
    // has let go of `vm` itself.
    ~Dictation() {
        if (vm)
            vm->dispose();
    }
    void initialize() {
        const auto onCancelled = [this] { told.append(QStringLiteral("cancelled")); };
        const auto onSuccess = [this](const TalkTargetStub& stub) { told.append(QStringLiteral("success ") + toString(stub)); };
        const auto onState = [this](const TalkState& state) { states.append(state.toString()); };
        kit::runPostedUntilDone(vm->initialize(false, InboxTargetIdentifier{}, onCancelled, onSuccess, onState, QStringLiteral("fr")));
    }
    // Initialised and listening, the Start at the backend.
    bool listening() {
        // The view model takes this call once, so a test uses either `initialize` or `listening`,
        // not both.
        initialize();
        return inState(TalkState::listening()) && sentCount(1);
    }
    bool until(const std::function<bool()>& condition) { return kit::testing::networkUntil(condition); }
    bool inState(const TalkState& state) { return until([&] { return vm->state() == state; }); }
    // What reached the backend.
    QStringList sent() const { return backend.sent(0); }
    // Waits for exactly `n`, counted from the first message: with 3 already there, waiting for 2
    // does not succeed.
    bool sentCount(qsizetype n) { return until([&] { return sent().size() == n; }); }
    // Goes through the backend's peer, so a connection has to exist first, as it does once
    // `listening` has returned true.
    void serverSays(const std::function<void(wire::ServerMessage&)>& fill) {
        wire::ServerMessage message;
        fill(message);
        backend.peer->sendBinaryMessage(QByteArray::fromStdString(message.SerializeAsString()));
    }

    kit::FakeClock clock{0};
    kit::ClockScope scope{clock, clock};
    DialogSet dialogs;
    kit::StreamController<std::optional<AccountSettings>> account{kit::StreamKind::Broadcast};
    // Like the app's connection state, the current one at listen when known.
    std::optional<bool> connectedAtListen;
    // The callback reads `connectedAtListen` at listen time, so a test sets it before
    // `initialize`; left empty, nothing is said until the test adds a value.
    kit::StreamController<bool> connection{kit::StreamKind::Broadcast, [this] {
                                               if (connectedAtListen)
                                                   connection.add(*connectedAtListen);
                                           }};
    kit::StreamController<std::vector<ai_voice::SupportedLanguage>> languages{kit::StreamKind::Broadcast};
    std::optional<kit::StreamController<QByteArray>> chunks;
    QStringList calls;
    QStringList connectedLanguages;
    QStringList told;
    QStringList states;
    std::shared_ptr<TalkViewModel> vm;
};

}  // namespace quillane::talk::testing
