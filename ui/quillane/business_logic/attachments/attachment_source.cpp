/*
 * Wraps a stream of bytes so that its MIME type can be sniffed from the first ones without losing
 * them for whoever reads the content later. Content is listened to on first need and collects in a
 * queue; resolving takes from the queue until the header is long enough, and stream() then passes
 * on the header, what is still queued and everything that follows. A lock keeps resolutions apart,
 * so resolveMimeType() and stream() may be called in either order. Reading is paced by the
 * consumer, who calls requestMore() for each further chunk when the source has a pull function. A
 * source can come from a file, or be copied into a temporary one by spooled().
 */
#include "ui/quillane/business_logic/attachments/attachment_source.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/mutex.h"
#include "ui/quillane/business_logic/event_sourcing/mime_type_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

#include <deque>
#include <variant>

namespace quillane {

namespace {

// Marks the end of the content. It travels in the queue like the bytes, so the end keeps its place
// behind the last chunk.
struct Done {};
using Item = std::variant<QByteArray, Done, std::exception_ptr>;

}  // namespace

// Held by shared pointer, so a resolve or a stream under way can finish after its AttachmentSource
// has been destroyed.
struct AttachmentSource::State {
    std::optional<QString> fileName;
    std::int64_t size = 0;
    std::function<void()> onClose;
    kit::Stream<QByteArray> content;
    // Asks the producer for one more chunk. May be empty, for content that arrives without being
    // asked for.
    std::function<void()> pull;

    // The queue over the content: listened to on the first need.
    kit::Subscription subscription;
    bool listening = false;
    std::deque<Item> queue;
    // Set only while next() is suspended on an empty queue. There is room for one waiter, which is
    // enough because next() is reached only under the lock.
    std::optional<kit::Completer<void>> waiter;

    kit::Mutex lock;
    // Kept apart from mimeType, because "looked and found no type" is a result too and must not
    // lead to a second sniff.
    bool resolved = false;
    std::optional<QString> mimeType;
    // All bytes taken while sniffing. It can be longer than the header length, since the last
    // chunk is taken whole, or shorter when the content ends early.
    QByteArray header;
    bool streaming = false;
    bool closed = false;
    // The reader of stream() once the header went out: later items go straight to it.
    std::shared_ptr<kit::StreamSink<QByteArray>> sink;

    void deliver(Item item) {
        if (sink) {
            if (auto* bytes = std::get_if<QByteArray>(&item)) sink->add(*bytes);
            else if (auto* error = std::get_if<std::exception_ptr>(&item)) sink->addError(*error);
            else sink->close();
            return;
        }
        queue.push_back(std::move(item));
        // The waiter is cleared before it is completed, since next() may resume at once and set a
        // new one, which clearing afterwards would wipe out.
        if (waiter) std::exchange(waiter, std::nullopt)->complete();
    }

    // Hands the header and then everything after it to the reader of stream().
    void startStreaming(const std::shared_ptr<kit::StreamSink<QByteArray>>& reader) {
        reader->add(header);
        // Set after the header is handed over, so a requestMore() made in answer to the header
        // itself does nothing; the pull at the end makes up for it.
        streaming = true;
        sink = reader;
        // What the sniff met after the header goes first, in order.
        std::deque<Item> queued;
        // Moved out first: with the sink set, deliver() sends items on instead of queueing them.
        // For content shorter than the header the queue holds just the end mark, so the reader
        // gets the header and then the close.
        queued.swap(queue);
        for (Item& item : queued) deliver(std::move(item));
        // The loop moves items but does not remove them, so this tells whether anything was
        // queued. If nothing was, the reader has only the header and the next chunk must be asked
        // for here.
        if (queued.empty() && pull) pull();
    }

    void listen(const std::shared_ptr<State>& self) {
        if (listening) return;
        listening = true;
        // The state owns the subscription, so a strong pointer in its callbacks would form a cycle
        // and keep the state alive.
        std::weak_ptr<State> weak = self;
        subscription = content.listen(
            [weak](const QByteArray& bytes) {
                if (auto s = weak.lock()) s->deliver(bytes);
            },
            [weak](std::exception_ptr error) {
                if (auto s = weak.lock()) s->deliver(error);
            },
            [weak] {
                if (auto s = weak.lock()) s->deliver(Done{});
            });
    }

    static QCoro::Task<Item> next(std::shared_ptr<State> self) {
        self->listen(self);
        // Pulls only when nothing is waiting. A producer that answers within the call fills the
        // queue right here, and the loop below is then skipped.
        if (self->queue.empty() && self->pull) self->pull();
        while (self->queue.empty()) {
            self->waiter.emplace();
            co_await self->waiter->future();
        }
        Item item = std::move(self->queue.front());
        self->queue.pop_front();
        co_return item;
    }

    // Must run under the lock, as both callers do: two sniffs at once would each take part of the
    // chunks and neither would see the header whole.
    static QCoro::Task<std::optional<QString>> resolve(std::shared_ptr<State> self) {
        if (self->resolved) co_return std::optional<QString>(self->mimeType);
        QByteArray buffer;
        std::deque<Item> keep;  // the end or an error met while sniffing, for the reader after
        while (buffer.size() < MimeTypeChecker::headerLength) {
            Item item = co_await next(self);
            if (auto* bytes = std::get_if<QByteArray>(&item)) {
                buffer += *bytes;  // chunks are never split
                continue;
            }
            if (auto* error = std::get_if<std::exception_ptr>(&item)) {
                // Unresolved: what was read stays at the queue's head for the next try.
                self->queue.push_front(*error);
                // Pushed to the front after the error, so it ends up ahead of it and the order of
                // arrival is kept.
                if (!buffer.isEmpty()) self->queue.push_front(buffer);
                std::rethrow_exception(*error);
            }
            // The end goes back into the queue, as stream() has yet to close its reader with it.
            self->queue.push_front(Done{});
            break;
        }
        self->header = buffer;
        // The bytes decide first and the extension only when they match nothing. With no file name
        // the extension check gets an empty text, and the type may stay unknown.
        auto type = MimeTypeChecker::byMagicNumbers(buffer);
        if (!type) type = MimeTypeChecker::byExtension(self->fileName.value_or(QString()));
        self->mimeType = type;
        self->resolved = true;
        co_return type;
    }
};

AttachmentSource::AttachmentSource(std::optional<QString> fileName, std::int64_t size, std::function<void()> onClose,
                                   kit::Stream<QByteArray> content, std::function<void()> pull)
    : state_(std::make_shared<State>()) {
    state_->fileName = std::move(fileName);
    state_->size = size;
    state_->onClose = std::move(onClose);
    state_->content = std::move(content);
    state_->pull = std::move(pull);
}

AttachmentSource::~AttachmentSource() = default;

const std::optional<QString>& AttachmentSource::fileName() const { return state_->fileName; }
std::int64_t AttachmentSource::size() const { return state_->size; }

QCoro::Task<std::optional<QString>> AttachmentSource::resolveMimeType() {
    // The coroutine may resume after this object is gone, so it works on its own copy of the
    // pointer.
    auto state = state_;
    std::function<QCoro::Task<std::optional<QString>>()> action = [state] { return State::resolve(state); };
    auto resolved = co_await state->lock.protect(std::move(action));
    co_return resolved;
}

kit::Stream<QByteArray> AttachmentSource::stream() {
    auto state = state_;
    return kit::Stream<QByteArray>::create(false, [state](const std::shared_ptr<kit::StreamSink<QByteArray>>& sink) {
        auto run = [](std::shared_ptr<State> state, std::shared_ptr<kit::StreamSink<QByteArray>> sink) -> QCoro::Task<> {
            std::function<QCoro::Task<std::optional<QString>>()> action = [state] { return State::resolve(state); };
            try {
                // The type itself is not used here; the call makes sure that the header has been
                // read. It returns at once if the type was resolved earlier.
                co_await state->lock.protect(std::move(action));
            } catch (...) {
                // The reader learns of a failed sniff as an error. Streaming has not begun then,
                // so close() still cancels the subscription.
                sink->addError(std::current_exception());
                co_return;
            }
            // Runs after the lock is released, which is enough: once resolved, no later resolve
            // touches the queue.
            state->startStreaming(sink);
        };
        kit::startDetached(run(state, sink));
    });
}

void AttachmentSource::requestMore() {
    // Ignored until the stream has taken over, because next() does its own pulling while sniffing.
    if (state_->streaming && state_->pull) state_->pull();
}

void AttachmentSource::close() {
    // The flag is set and tested in one step, so a second close does nothing and onClose runs at
    // most once.
    if (std::exchange(state_->closed, true)) return;
    // Once streaming has begun, the subscription is left as it is and only onClose is run.
    if (!state_->streaming) state_->subscription.cancel();
    if (state_->onClose) state_->onClose();
}

QString privateTemporaryFolder(const QString& name) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Not every system has a runtime folder, so the general temporary folder is the fallback.
    if (base.isEmpty()) base = QDir::tempPath();
    const QString folder = base + u'/' + name;
    // The result is not looked at: the checks below decide, for a folder just made as for one that
    // was there before.
    QDir().mkpath(folder);
    // A folder somebody else made, or a link planted in its place, is refused.
    const QFileInfo info(folder);
    // isDir() follows links and is true for a link to a folder, so links are tested for
    // separately.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        throw kit::StateError(QStringLiteral("The temporary folder %1 is not this user's own").arg(folder));
    // Applied to an existing folder as well, so one left with wider permissions is narrowed to its
    // owner.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

std::shared_ptr<AttachmentSource> AttachmentSource::fromFile(const QString& path, std::optional<QString> fileName,
                                                            std::function<void()> onClosed) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) throw kit::StateError(QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    // The reader delivers one chunk per pull, to the one listener of the content.
    auto reader = std::make_shared<std::shared_ptr<kit::StreamSink<QByteArray>>>();
    // The sink is known only once somebody listens; until then the pull function finds null and
    // reads nothing.
    auto content = kit::Stream<QByteArray>::create(false, [reader](const std::shared_ptr<kit::StreamSink<QByteArray>>& sink) { *reader = sink; });
    auto pull = [file, reader] {
        const auto sink = *reader;
        if (!sink || !file->isOpen()) return;
        const QByteArray chunk = file->read(kFileChunkBytes);
        // An empty read means the end or a failure, and the file's error tells which. The file is
        // closed in both cases, so a later pull returns early and does not close the sink twice.
        if (chunk.isEmpty()) {
            if (file->error() != QFileDevice::NoError) sink->addError(std::make_exception_ptr(kit::StateError(file->errorString())));
            file->close();
            sink->close();
            return;
        }
        sink->add(chunk);
    };
    const std::int64_t size = file->size();
    return std::make_shared<AttachmentSource>(fileName ? fileName : std::optional<QString>(QFileInfo(path).fileName()), size,
                                              [file, onClosed] {
        // The file is closed before onClosed runs, because that callback may remove it, as the one
        // from spooled() does.
        file->close();
        if (onClosed) onClosed();
    }, std::move(content), std::move(pull));
}

// Copies the whole content into a temporary file and returns a source over the copy. The original
// is closed after copying, whether that succeeded or not.
QCoro::Task<std::shared_ptr<AttachmentSource>> AttachmentSource::spooled(std::shared_ptr<AttachmentSource> source,
                                                                         std::optional<std::int64_t> limit) {
    const QString folder = privateTemporaryFolder(QStringLiteral("quillane-uploads"));
    // Shared so that the returned copy can hold on to it; the file is removed from disk when the
    // last holder lets go.
    auto spool = std::make_shared<QTemporaryFile>(folder + QStringLiteral("/spool-XXXXXX"));
    if (!spool->open()) throw kit::StateError(QStringLiteral("Cannot create a temporary file: %1").arg(spool->errorString()));

    kit::Completer<void> done;
    std::int64_t count = 0;
    bool tooLarge = false;
    // The callbacks refer to locals of this coroutine, which is why the subscription is cancelled
    // before the function can end.
    kit::Subscription subscription = source->stream().listen(
        [&](const QByteArray& chunk) {
            // After a failure, chunks may still arrive; they must neither be written nor complete
            // `done` a second time.
            if (tooLarge || done.isCompleted()) return;
            count += chunk.size();
            // The limit itself is allowed. With a limit of 100, chunks of 60 and 40 pass, while 60
            // and 41 make 101 and fail before the second is written.
            if (limit && count > *limit) {
                tooLarge = true;
                done.completeError(std::make_exception_ptr(AttachmentTooLargeException()));
                return;
            }
            if (spool->write(chunk) != chunk.size()) {
                done.completeError(std::make_exception_ptr(kit::StateError(spool->errorString())));
                return;
            }
            // The next chunk is asked for after this one is written, so a source that is pulled
            // does not run ahead of the disk.
            source->requestMore();
        },
        [&](std::exception_ptr error) { done.completeError(error); }, [&] { done.complete(); });
    std::exception_ptr failure;
    try {
        co_await done.future();
    } catch (...) {
        // Kept and thrown again further down, so that cancelling and closing happen on both paths.
        failure = std::current_exception();
    }
    subscription.cancel();
    source->close();
    if (failure) std::rethrow_exception(failure);
    // fromFile() opens the path a second time and takes the size from it, so bytes still in this
    // handle's buffer must be written out first.
    spool->flush();
    // The copy's source keeps the temporary file until it closes, which removes it.
    const QString path = spool->fileName();
    auto copy = fromFile(path, source->fileName(), [spool]() mutable { spool.reset(); });
    co_return copy;
}

}  // namespace quillane
