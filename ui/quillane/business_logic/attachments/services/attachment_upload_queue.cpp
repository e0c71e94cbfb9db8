/*
 * Streams files to the backend as multipart bodies and turns the outcome into attachment events.
 * The public uploads differ in path and in whether they pass an attachment id; without an id, no
 * progress or failure event is sent. The shared upload step fetches headers, runs the transfer,
 * stops pending progress and then announces the result. During the transfer, the source and the
 * body pipe pace each other, so the content is not loaded whole by this code.
 */
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"

#include "kit/async/completer.h"
#include "kit/async/debouncer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/http/http_body_pipe.h"
#include "kit/http/http_client.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <cmath>

namespace quillane {

namespace {

constexpr qint64 kBufferedBytes = 1024 * 1024;  // what the body holds ahead of the transfer

// The content of one upload did not match its reported size.
class UploadSizeMismatch : public kit::StateError {
public:
    using kit::StateError::StateError;
};

}  // namespace

AttachmentUploadQueue::AttachmentUploadQueue(std::shared_ptr<HttpRequestHeadersGenerator> headers, QUrl backendBaseUrl,
                                             std::shared_ptr<SyncEngine<AttachmentEvent>> syncEngine,
                                             std::shared_ptr<ErrorReportingService> errors, AttachmentEventMapper mapper, ClientFactory clients)
    : headers_(std::move(headers)),
      baseUrl_(std::move(backendBaseUrl)),
      syncEngine_(std::move(syncEngine)),
      errors_(std::move(errors)),
      mapper_(mapper),
      clients_(std::move(clients)) {
    // An empty factory is replaced here, so send can call clients_ without a check. Tests or
    // callers that pass their own factory set their own limits.
    if (!clients_) {
        clients_ = [] {
            kit::HttpClient::Limits limits;
            limits.transferTimeout = std::chrono::duration_cast<std::chrono::microseconds>(kTransferTimeout);
            return std::make_unique<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{}, limits);
        };
    }
}

QCoro::Task<std::optional<AttachmentUploadResponse>> AttachmentUploadQueue::uploadAttachment(std::shared_ptr<AttachmentSource> source,
                                                                                             QString attachmentId) {
    const QString path = QStringLiteral("attachments/") + attachmentId;
    co_return co_await upload(std::move(source), attachmentId, path);
}

// Passes no attachment id, so a failure shows only in the return value and, for a thrown error, in
// the report.
QCoro::Task<std::optional<AttachmentUploadResponse>> AttachmentUploadQueue::uploadAccountAvatarImage(std::shared_ptr<AttachmentSource> source) {
    const QString path = QStringLiteral("attachments/avatar");
    co_return co_await upload(std::move(source), std::nullopt, path);
}

QCoro::Task<std::optional<AttachmentUploadResponse>> AttachmentUploadQueue::uploadTeamAvatarImage(std::shared_ptr<AttachmentSource> source,
                                                                                                  QString teamId) {
    const QString path = QStringLiteral("teams/avatar-image/") + teamId;
    co_return co_await upload(std::move(source), std::nullopt, path);
}

QCoro::Task<std::optional<AttachmentUploadResponse>> AttachmentUploadQueue::uploadTeamCoverImage(std::shared_ptr<AttachmentSource> source,
                                                                                                 QString teamId) {
    const QString path = QStringLiteral("teams/cover-image/") + teamId;
    co_return co_await upload(std::move(source), std::nullopt, path);
}

QString AttachmentUploadQueue::encodeFileName(const QString& name) {
    QString encoded = name;
    // The pair must go first: replacing the single characters before it would turn one "\r\n" into
    // two "%0D%0A". A percent sign already in the name stays as it is.
    encoded.replace(QStringLiteral("\r\n"), QStringLiteral("%0D%0A"));
    encoded.replace(u'\r', QStringLiteral("%0D%0A"));
    encoded.replace(u'\n', QStringLiteral("%0D%0A"));
    encoded.replace(u'"', QStringLiteral("%22"));
    return encoded;
}

// Ends with the empty line that closes the part's headers, so the first content byte must follow
// directly.
QByteArray AttachmentUploadQueue::bodyPrefix(const QString& ulid, const QString& fileName, const QString& mimeType) {
    const QByteArray line = "--" + kBoundary + "\r\n";
    return line + "Content-Disposition: form-data; name=\"ulid\";\r\n" + "\r\n" + ulid.toUtf8() + "\r\n" + line +
           "Content-Disposition: form-data; name=\"upload\"; filename=\"" + encodeFileName(fileName).toUtf8() + "\"\r\n" +
           "Content-Type: " + mimeType.toUtf8() + "\r\n" + "\r\n";
}

// The leading line break belongs to the delimiter and not to the file, and the "--" after the
// boundary marks the end of the whole body.
QByteArray AttachmentUploadQueue::bodySuffix() { return "\r\n--" + kBoundary + "--\r\n"; }

// The task is detached, so the caller neither waits for the event nor learns how sending it went.
void AttachmentUploadQueue::sendWithoutWaiting(AttachmentEvent event) { kit::startDetached(syncEngine_->sendEvent(std::move(event))); }

// Gives nullopt when the transfer threw and the answer in every other case, including error
// statuses and a success body that could not be read. Callers must therefore look at statusCode
// too.
QCoro::Task<std::optional<AttachmentUploadResponse>> AttachmentUploadQueue::upload(std::shared_ptr<AttachmentSource> source,
                                                                                   std::optional<QString> attachmentId, QString path) {
    // Stripping the slash makes a base path of "/api/" and one of "/api" lead to the same URL.
    const QUrl url(baseUrl_.toString(QUrl::StripTrailingSlash) + u'/' + path);
    const auto headers = co_await headers_->call();
    auto debouncer = std::make_shared<kit::Debouncer>(kProgressDebounce);
    std::function<void(double)> progress = [](double) {};
    if (attachmentId) {
        progress = [this, debouncer, id = *attachmentId](double fraction) {
            debouncer->call([this, id, fraction] {
                // A fraction of 1.0 only means that all content was handed to the pipe, not that
                // the backend accepted it, so completion is left to the outcome event. With 65,536
                // of 131,072 bytes handed over, 0.5 is sent.
                if (std::isnan(fraction) || fraction >= 1.0) return;
                sendWithoutWaiting(AttachmentEvent(AttachmentEvent::UploadProgressUpdate{fraction}, id));
            });
        };
    }
    const auto failed = [this, &attachmentId] {
        if (attachmentId) sendWithoutWaiting(AttachmentEvent(AttachmentEvent::UploadFailed{}, *attachmentId));
    };
    // The exception is carried out of the handler so that the debouncer is cancelled on success
    // and failure alike.
    std::exception_ptr failure;
    std::optional<AttachmentUploadResponse> response;
    try {
        response = co_await send(source, url, headers, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    // A report still waiting must not land after the outcome.
    debouncer->cancel();
    if (failure) {
        // The report gets a message naming the path, but the stack trace of the original failure.
        const auto logged = std::make_exception_ptr(
            kit::StateError(QStringLiteral("Failed to upload attachment in %1 with error: %2").arg(path, kit::describeException(failure))));
        errors_->report(logged, {}, errorStackTrace(failure));
        // Sent although the request never got an answer: otherwise the attachment would stay
        // "uploading" on every device for good.
        failed();
        source->close();
        co_return std::nullopt;
    }
    if (response->statusCode == 200 || response->statusCode == 201) {
        std::optional<AttachmentEvent> event;
        // A body that cannot be parsed or mapped leaves event empty, which the check below treats
        // as a failed upload.
        try {
            attachments::Event message;
            zyn::Proto3Json::merge(kit::parseJson(response->body), message, zyn::JsonReadMode::Lenient);
            event = mapper_.fromProto(message);
        } catch (...) {
        }
        // The success event is the one the backend returned, not one built here. A readable event
        // of another kind counts as a failure as well.
        if (event && event->as<AttachmentEvent::UploadSucceeded>()) {
            sendWithoutWaiting(*event);
        } else {
            const auto error = std::make_exception_ptr(kit::StateError(QStringLiteral("Failed to parse event: %1").arg(response->body)));
            errors_->report(error, {QStringLiteral("attachments"), QStringLiteral("upload"), QString::number(response->statusCode)},
                            errorStackTrace(error));
            failed();
        }
    } else {
        failed();
    }
    source->close();
    co_return response;
}

// Runs one transfer and returns whatever status the backend gave. It throws when the source fails,
// when the content does not match its size, or when the request itself fails.
QCoro::Task<AttachmentUploadResponse> AttachmentUploadQueue::send(std::shared_ptr<AttachmentSource> source, QUrl url,
                                                                  QList<QPair<QByteArray, QByteArray>> headers,
                                                                  std::function<void(double)> progress) {
    const std::unique_ptr<kit::HttpClient> client = clients_();
    const auto mimeType = co_await source->resolveMimeType();
    const QString type = mimeType.value_or(QStringLiteral("application/octet-stream"));
    const QByteArray prefix = bodyPrefix(UlidGenerator::create(), source->fileName().value_or(QString()), type);
    const QByteArray suffix = bodySuffix();
    // Read once, so that the announced length and the checks in the callbacks rest on the same
    // number.
    const std::int64_t size = source->size();

    auto pipe = std::make_shared<kit::HttpBodyPipe>();
    kit::HttpRequest request;
    request.method = "PUT";
    request.url = url;
    request.headers = headers;
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + kBoundary);
    request.bodyDevice = pipe;
    // Must equal exactly what is written to the pipe. The suffix is 20 bytes, so a 1,000-byte file
    // with a 200-byte prefix gives 1,220.
    request.bodyLength = size + prefix.size() + suffix.size();
    pipe->write(prefix);

    // The content, cut into pieces; a source yielding more or fewer bytes than it reported
    // ends the transfer (never a body longer or shorter than its Content-Length).
    struct Feed {
        // Counts content bytes only; the prefix and suffix are left out, so it compares directly
        // with size.
        std::int64_t sent = 0;
        std::exception_ptr error;
        bool ended = false;
    };
    auto feed = std::make_shared<Feed>();
    // The pipe's onWanted holds the source, so a callback on the source's stream holding the pipe
    // strongly could form a cycle that keeps both alive.
    std::weak_ptr<kit::HttpBodyPipe> weakPipe = pipe;
    const auto abort = [feed, weakPipe](std::exception_ptr error) {
        if (feed->error || feed->ended) return;
        // The first error wins and is stored before the pipe closes, so that it is already there
        // when the broken transfer makes the request fail.
        feed->error = std::move(error);
        if (auto p = weakPipe.lock()) p->close();  // the client aborts the transfer
    };
    pipe->onWanted = [source] { source->requestMore(); };
    kit::Subscription content = source->stream().listen(
        [=](const QByteArray& chunk) {
            auto p = weakPipe.lock();
            if (!p || feed->error || feed->ended) return;
            // A chunk of 150,000 bytes goes out as 65,536, 65,536 and 18,928.
            for (qsizetype at = 0; at < chunk.size(); at += kPieceBytes) {
                const QByteArray piece = chunk.mid(at, kPieceBytes);
                // Tested before writing, so the excess piece never enters the pipe. With a size of
                // 100,000, a second full piece would reach 131,072 and aborts.
                if (feed->sent + piece.size() > size) {
                    return abort(std::make_exception_ptr(UploadSizeMismatch(QStringLiteral("The file is longer than its reported size"))));
                }
                feed->sent += piece.size();
                progress(double(feed->sent) / double(size));
                p->write(piece);
            }
            // Below 1 MiB the next chunk is requested at once; otherwise reading pauses until the
            // pipe calls onWanted.
            if (p->buffered() < kBufferedBytes) source->requestMore();
        },
        [=](std::exception_ptr error) { abort(error); },
        [=] {
            auto p = weakPipe.lock();
            if (!p || feed->error) return;
            // The closing boundary is written only when the count is exact, so a short file can't
            // pass as a complete body.
            if (feed->sent != size) {
                return abort(std::make_exception_ptr(UploadSizeMismatch(QStringLiteral("The file is shorter than its reported size"))));
            }
            feed->ended = true;
            p->write(suffix);
            p->finish();
        });
    std::exception_ptr transport;
    kit::HttpResponse answer;
    try {
        answer = co_await client->send(std::move(request));
    } catch (...) {
        transport = std::current_exception();
    }
    // The backend may answer before the content is used up, so listening stops here whatever the
    // outcome.
    content.cancel();
    // Checked before the transport error, which may be just the result of abort closing the pipe
    // and would hide the real cause.
    if (feed->error) std::rethrow_exception(feed->error);
    if (transport) std::rethrow_exception(transport);
    co_return AttachmentUploadResponse{answer.status, QString::fromUtf8(answer.body)};
}

}  // namespace quillane
