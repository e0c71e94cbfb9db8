#pragma once

#include "kit/async/clock.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace quillane {

// The kinds of node the AI writer writes, in the protocol's order.
enum class MakeNodeType { paragraph, heading1, heading2, heading3, bulletList, numberedList, task, divider };
// The protocol's name of a node type ("bullet_list"); none for an unknown one.
std::optional<MakeNodeType> makeNodeTypeFromName(const QString& name);

// What a writer tells the session it writes for. Each call may end the writer (the session
// disposes it once it finished).
class MakeWriterDelegate {
public:
    virtual ~MakeWriterDelegate() = default;
    virtual void beginNode(MakeNodeType type, QString nodeId) = 0;
    virtual void appendText(QString text) = 0;
    virtual void finish() = 0;
};

// One generation's writer: starts writing and stops (sending "stop", closing the socket).
class MakeWriter {
public:
    virtual ~MakeWriter() = default;
    virtual QCoro::Task<> start() = 0;
    virtual void dispose() = 0;
};

// The client of the AI writer's socket (its base URL + "/make"). It sends "authenticate" with the
// request headers, then "start" with the prompt and where it is written, and turns the server's
// "create_node", "append", "done" and "error" frames into calls of the delegate.
//
// A failure to connect or send, a connect that takes longer than the time-out, and the socket
// closing or failing before "done" end the session with an error paragraph ("Make failed:\n"
// and the detail). The writer's own close (dispose) is no failure. Only wss, or ws to a loopback
// host, is opened: the first frame carries the ID token. No frame or header is logged.
class ZynpowersMakeWriter final : public QObject, public MakeWriter {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Options {
        // The AI backend's WebSocket base URL (the endpoint configuration's setting).
        QString socketBaseUrl;
        std::function<QCoro::Task<Headers>()> headers;
        // A new editor node id.
        std::function<QString()> newNodeId;
        // Where a message the writer cannot handle is reported (the window's error hook).
        std::function<void(std::exception_ptr)> reportError;
        // The localised "Make failed".
        QString failedMessage = QStringLiteral("Make failed");
        std::chrono::milliseconds connectTimeout{10'000};
        // The timers of the window's context; the current ones when null.
        kit::TimerFactory* timers = nullptr;
    };

    ZynpowersMakeWriter(MakeWriterDelegate& delegate, QString content, MakeLocation location, QString uuid, Options options);
    ~ZynpowersMakeWriter() override;

    QCoro::Task<> start() override;
    void dispose() override;

private:
    void onConnected();
    void onMessage(const QString& text);
    void onLost(const QString& detail);
    void fail(const QString& detail);
    void send(const QByteArray& frame);
    // Runs a delegate call; an exception from it is reported and the session goes on.
    void deliver(const std::function<void()>& call);
    void closeSocket(bool sendStop);

    MakeWriterDelegate& delegate_;
    QString content_;
    MakeLocation location_;
    QString uuid_;
    Options options_;
    Headers headers_;
    std::unique_ptr<QWebSocket> socket_;
    std::shared_ptr<kit::Timer> connectTimer_;
    // Set once the session ended (done, error) or the writer was disposed: nothing more is
    // delivered.
    bool ended_ = false;
    bool disposed_ = false;
};

}  // namespace quillane
