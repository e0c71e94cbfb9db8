/*
 * Runs a real WebSocket server in the test's process, so a session is exercised down to the bytes
 * on the wire. A test scripts the replies with answer(), points a session at url() and, once the
 * dictation has ended, compares sent() with what it expects. The session comes from
 * sessionTalkingTo, which uses the real TalkApi and replaces just the step that makes the channel.
 */
#pragma once

// A voice backend on loopback for the dictation's tests: it keeps every client message and
// answers the end message with what the test scripted; and a session that talks to it.

#include "kit/http/websocket_channel.h"
#include "ui/quillane/business_logic/talk/talk_api.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_session.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillane::testing {

using talk::GetTalkDeviceInfoUseCase;
using talk::TalkApi;
using talk::TalkBreadcrumbLogger;
using talk::TalkSession;
using talk::TalkWriters;


// The handlers capture this. The QWebSocketServer member can be neither copied nor moved, which
// keeps the struct at one address for as long as they are connected.
struct VoiceBackend {
    VoiceBackend() : server(QStringLiteral("voice"), QWebSocketServer::NonSecureMode) {
        // Without a port argument the system picks a free one, which url() reads back, so several
        // backends can run at once.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            // Null until a client connects, then the newest connection. The server owns the
            // socket. Frames from an earlier connection still land in received, but answers go to
            // the newest.
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) {
                zynpowers::talk::v1::ClientMessage message;
                EXPECT_TRUE(message.ParseFromArray(frame.constData(), static_cast<int>(frame.size())));
                received.append(message);
                if (message.has_end()) {
                    // The script is not used up: a second end message would get the same answers
                    // again, in the order they were added.
                    for (const zynpowers::talk::v1::ServerMessage& answer : onEnd)
                        peer->sendBinaryMessage(QByteArray::fromStdString(answer.SerializeAsString()));
                }
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/zynpowers/talk/v1").arg(server.serverPort())); }
    void answer(const std::function<void(zynpowers::talk::v1::ServerMessage&)>& fill) {
        zynpowers::talk::v1::ServerMessage message;
        fill(message);
        onEnd.append(message);
    }

    // What arrived from index `from` on, as "start", "audio <bytes>", "end", "abort" (heartbeats
    // left out).
    QStringList sent(qsizetype from = 0) const {
        QStringList out;
        // The index counts every message in received, heartbeats included. After start, heartbeat,
        // 2 bytes of audio and end, sent(1) gives "audio 2", "end".
        for (qsizetype i = from; i < received.size(); ++i) {
            const auto& m = received[i];
            if (m.has_start())
                out.append(QStringLiteral("start"));
            else if (m.has_audio())
                out.append(QStringLiteral("audio %1").arg(m.audio().audio_fragment().size()));
            else if (m.has_end())
                out.append(QStringLiteral("end"));
            else if (m.has_abort())
                out.append(QStringLiteral("abort"));
        }
        return out;
    }

    QWebSocketServer server;
    QWebSocket* peer = nullptr;
    QList<zynpowers::talk::v1::ClientMessage> received;
    QList<zynpowers::talk::v1::ServerMessage> onEnd;
};

// A session whose every API connects to `url`.
inline std::shared_ptr<TalkSession> sessionTalkingTo(const QUrl& url, std::shared_ptr<ErrorReportingService> errors,
                                                     std::shared_ptr<GetTalkDeviceInfoUseCase> deviceInfo, TalkWriters writers) {
    const auto breadcrumbs = std::make_shared<TalkBreadcrumbLogger>(*errors);
    TalkSession::Collaborators collaborators{
        errors, breadcrumbs,
        [errors, url, breadcrumbs] {
            // Each call makes a new TalkApi, while the error service and the breadcrumb logger are
            // shared. The channel step ignores its three arguments, so no token or feature flag is
            // needed. Its coroutine reads url from the lambda object, not from its own frame, so
            // the lambda must live until the body has run.
            return std::make_shared<TalkApi>(errors, breadcrumbs, [url](QString, QString, QString) -> QCoro::Task<std::unique_ptr<kit::WebSocketChannel>> {
                co_return std::make_unique<kit::WebSocketChannel>(url);
            });
        },
        std::move(deviceInfo), std::move(writers)};
    return std::make_shared<TalkSession>(std::move(collaborators));
}

}  // namespace quillane::testing
