#pragma once

#include "kit/async/stream.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// A file about to be uploaded (picked, dropped or pasted): its name and reported size, an
// action that releases what its origin holds, and its content as a single-subscription stream
// of chunks read once. The MIME type is sniffed from the first chunk(s) and the file name.
//
// An origin may be pulled: given `pull`, it delivers one more chunk (or its end) per call, and
// the source calls it only when a reader needs bytes, so a file is read as fast as the upload
// sends it and never held whole.
class AttachmentSource {
public:
    static constexpr qsizetype kFileChunkBytes = 64 * 1024;

    AttachmentSource(std::optional<QString> fileName, std::int64_t size, std::function<void()> onClose,
                     kit::Stream<QByteArray> content, std::function<void()> pull = {});
    ~AttachmentSource();
    AttachmentSource(const AttachmentSource&) = delete;
    AttachmentSource& operator=(const AttachmentSource&) = delete;

    // A local file, read in chunks of kFileChunkBytes as they are pulled; its size as the file
    // system reports it. Fails with kit::StateError when it cannot be opened.
    static std::shared_ptr<AttachmentSource> fromFile(const QString& path, std::optional<QString> fileName = std::nullopt,
                                                      std::function<void()> onClosed = {});

    const std::optional<QString>& fileName() const;
    std::int64_t size() const;

    // The sniffed MIME type (signatures of the header, then the file name's extension), or none.
    // Concurrent callers take turns; the head of the content is read once.
    QCoro::Task<std::optional<QString>> resolveMimeType();
    // The content from its first byte; listened to at most once.
    kit::Stream<QByteArray> stream();
    // For the reader of stream(): asks a pulled origin for its next chunk (nothing otherwise).
    void requestMore();
    // Releases the source: cancels the origin unless stream() owns the rest, then runs the
    // on-close action. Once only.
    void close();

    // Copies the content into a private temporary file while counting it, and yields a source
    // over that file whose size is the count. Fails with kit::StateError once the count passes
    // `limit` (when given), having read no more than that. The copy is removed when the new
    // source closes; this source is closed.
    static QCoro::Task<std::shared_ptr<AttachmentSource>> spooled(std::shared_ptr<AttachmentSource> source,
                                                                  std::optional<std::int64_t> limit);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A folder for this user's temporary files, made 0700 (under the runtime folder, else the
// temporary one): nobody else can plant a file or a link in it.
QString privateTemporaryFolder(const QString& name);

// Thrown by spooled() past its limit.
class AttachmentTooLargeException : public std::runtime_error {
public:
    AttachmentTooLargeException() : std::runtime_error("The attachment is larger than the upload limit") {}
};

}  // namespace quillane
