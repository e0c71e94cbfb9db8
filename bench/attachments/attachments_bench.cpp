// Upload figures. BM_QueueUploadFromDisk: a 25 MiB file streamed from disk through
// AttachmentUploadQueue to PUT /attachments/<id> of the stand-in on 127.0.0.1 (counters:
// bytes_per_second; "peak_rss_growth_mib", the growth of the peak resident set during the upload,
// goal < 8). BM_BarePutFromMemory: QNetworkAccessManager PUT of the same multipart bytes, held in
// memory, to the same endpoint. Goal: the queue's throughput at least 0.8× the bare one.
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"

#include "bench/support/event_loop_pump.h"
#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/utils/ulid.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace quillane;
// Times the same 25 MiB going to one HTTP endpoint by two routes: streamed from disk by the upload
// queue, and put straight from memory. Both benchmarks take server, token, file and attachment id
// from the one Stand that stand() builds on first use, and both skip when it is not ready.
// Asynchronous work is a coroutine that sets a local flag as its last step, while bench::pumpUntil
// waits for that flag or a timeout. An upload counts only when the answer is status 201.
constexpr qint64 kFileBytes = 25LL * 1024 * 1024;

// Reports nothing: the benchmark measures the transfer.
class SilentErrors final : public ErrorReportingService {
public:
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb) override { co_return; }
    QCoro::Task<> logException(std::exception_ptr, QString, QStringList) override { co_return; }
    QCoro::Task<> logWarning(QString, QStringList) override { co_return; }
};

// The attachments sync engine as the queue sees it; the events are counted, not applied.
class CountingEngine final : public SyncEngine<AttachmentEvent> {
public:
    int succeeded = 0;
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    QCoro::Task<> sendEvent(AttachmentEvent event, std::optional<QString>) override {
        if (event.as<AttachmentEvent::UploadSucceeded>()) ++succeeded;
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(AttachmentEvent, std::optional<QString>) override { co_return; }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<AttachmentEvent>> requestSyncEvents() override { co_return {}; }
    QCoro::Task<> handleSyncEvents(std::vector<AttachmentEvent>) override { co_return; }
    void resetSyncingStatus() override {}
};

// Takes the number after "VmHWM:", which Linux gives in kB: std::stod skips the leading blanks and
// stops at the unit, so "VmHWM:   51200 kB" gives 51200 / 1024 = 50. Without such a line the
// result is 0.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Resets the peak resident set to the current one (Linux: "5" to clear_refs).
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Everything the two benchmarks share. The constructor returns early at the first step that fails,
// so ready is true only when the server runs, the file is written and the attachment has been
// announced.
struct Stand {
    QTemporaryDir dir;
    devserver::testing::DevServerProcess server;
    devserver::testing::DevServerToken user;
    // Used both in the created event and in the upload's URL; the two have to match for the server
    // to know the attachment.
    QString attachmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString path;
    std::shared_ptr<SilentErrors> errors = std::make_shared<SilentErrors>();
    std::shared_ptr<HttpRequestHeadersGenerator> headers;
    bool ready = false;

    Stand() {
        if (!server.start()) return;
        auto token = server.mintToken(QStringLiteral("bench@example.com"));
        if (!token) return;
        user = *token;
        const QString bearer = user.token;
        headers = std::make_shared<HttpRequestHeadersGenerator>(
            [bearer]() -> QCoro::Task<std::optional<QString>> { co_return bearer; }, QStringLiteral("1.0.0"), errors);
        // The file, written in pieces: never whole in this process.
        path = dir.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        QByteArray piece(1024 * 1024, 'q');
        // 26,214,400 / 1,048,576 gives 25 writes. kFileBytes has to stay a multiple of the piece
        // size, or the division drops the remainder.
        for (qint64 i = 0; i < kFileBytes / piece.size(); ++i) file.write(piece);
        file.close();
        // The attachment is created with the stand-in over a real socket.
        auto socket = quillane::testing::devServerSocket(server, user.token, errors);
        bool joined = false;
        // The coroutine refers to locals of this constructor, which therefore waits below until
        // joined is set. The order matters: the channel needs a connected socket, and the push
        // needs a joined channel.
        auto join = [&]() -> QCoro::Task<> {
            co_await socket->connect();
            auto channel = socket->channel(QStringLiteral("attachments:") + user.userId);
            co_await channel->join();
            // The size announced is that of the file alone, without the multipart framing around
            // it in the upload.
            const kit::Json event{{"uuid", attachmentId.toStdString()}, {"ulid", UlidGenerator::create().toStdString()},
                                  {"created", {{"fileName", "big.bin"}, {"mimeType", "application/octet-stream"}, {"size", kFileBytes}}}};
            co_await channel->push(QStringLiteral("Event"), event, std::nullopt);
            joined = true;
        };
        // A QCoro::Task starts at the call, so this already runs up to the first suspension; the
        // pump lets it finish. After 15 s without success ready stays false.
        auto task = join();
        ready = bench::pumpUntil([&] { return joined; }, 15000);
    }
};

// Built at the first call, not at program start, because the constructor needs a running
// application for its event loop. Later calls return the same object, so the set-up cost is paid
// once, outside the timed loops.
Stand& stand() {
    static Stand instance;
    return instance;
}

// Queue and engine are made once, and each pass uploads the same file under the same attachment
// id. The queue is given the path, so the file's bytes are not loaded here first.
void BM_QueueUploadFromDisk(benchmark::State& state) {
    Stand& s = stand();
    if (!s.ready) return state.SkipWithError("the stand-in did not start");
    auto engine = std::make_shared<CountingEngine>();
    AttachmentUploadQueue queue(s.headers, QUrl(s.server.baseUrl()), engine, s.errors);
    double growth = 0;
    for (auto _ : state) {
        // The peak has to be reset before it is read: the reading then starts near the current
        // resident set, and memory used by earlier work does not hide the growth of this upload.
        resetPeakResident();
        const double before = peakResidentMiB();
        bool done = false;
        std::optional<AttachmentUploadResponse> response;
        auto run = [&]() -> QCoro::Task<> {
            response = co_await queue.uploadAttachment(AttachmentSource::fromFile(s.path), s.attachmentId);
            done = true;
        };
        auto task = run();
        // The order of the tests matters: response is filled just before done is set, so it is
        // looked at only after the wait has succeeded, and dereferenced only when it holds a
        // value.
        if (!bench::pumpUntil([&] { return done; }, 120000) || !response || response->statusCode != 201)
            return state.SkipWithError("the upload failed");
        // Keeps the worst pass: growths of 5, 7 and 6 MiB are reported as 7.
        growth = std::max(growth, peakResidentMiB() - before);
    }
    // Counts the file's bytes and leaves out the multipart framing, as the bare PUT does, so the
    // two rates compare directly. Three passes make 75 MiB.
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["peak_rss_growth_mib"] = growth;
}
// Real time is needed because much of an upload is spent waiting for the socket and the server
// process, which this thread's CPU time would not show.
BENCHMARK(BM_QueueUploadFromDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The body and the request headers are prepared before the loop, so a pass times little more than
// the request itself. The headers come from the same generator the queue uses.
void BM_BarePutFromMemory(benchmark::State& state) {
    Stand& s = stand();
    if (!s.ready) return state.SkipWithError("the stand-in did not start");
    QByteArray body = AttachmentUploadQueue::bodyPrefix(UlidGenerator::create(), QStringLiteral("big.bin"),
                                                        QStringLiteral("application/octet-stream"));
    // The same byte and length as the file in Stand, so both routes carry equal content.
    body += QByteArray(kFileBytes, 'q');
    body += AttachmentUploadQueue::bodySuffix();
    QNetworkAccessManager manager;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool gotHeaders = false;
    auto make = [&]() -> QCoro::Task<> {
        headers = co_await s.headers->call();
        gotHeaders = true;
    };
    auto task = make();
    bench::pumpUntil([&] { return gotHeaders; }, 5000);
    // The ULID sits right after the first blank line of the body. It is 26 characters long, so
    // overwriting it in place leaves the body's length and the rest of its layout as they were.
    for (auto _ : state) {
        // A fresh ULID each time: the stand-in answers a repeated one with its first result.
        body.replace(body.indexOf("\r\n\r\n") + 4, 26, UlidGenerator::create().toLatin1());
        QNetworkRequest request(QUrl(s.server.baseUrl() + QStringLiteral("/attachments/") + s.attachmentId));
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        // Set after the generated headers, so it replaces a Content-Type among them. The boundary
        // must be the one that bodyPrefix and bodySuffix write, or the server cannot split the
        // parts.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=~~boundary~~");
        QNetworkReply* reply = manager.put(request, body);
        // A reply also counts as finished when it failed. Without an HTTP status the attribute is
        // empty and toInt() gives 0, so the comparison with 201 catches that case too.
        if (!bench::pumpUntil([&] { return reply->isFinished(); }, 120000) ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
            return state.SkipWithError("the bare PUT failed");
        // Frees the reply once control is back in the event loop; deleting it directly could pull
        // it away from under its own pending signals.
        reply->deleteLater();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_BarePutFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
