#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace quillane {

// Cuts a byte stream into chunks of 4096 bytes for a sink; flush() hands over the rest.
// Chunks reach the sink in byte order, synchronously, as copies of their own.
class BytesChunker {
public:
    static constexpr qsizetype kChunkSize = 4096;
    using Sink = std::function<void(QByteArray chunk)>;

    explicit BytesChunker(Sink sink) : sink_(std::move(sink)) {}

    void add(QByteArrayView bytes);
    // Hands the buffered bytes (fewer than 4096) to the sink as a final chunk, when there are any.
    void flush();

private:
    QByteArray buffer_;
    Sink sink_;
};

}  // namespace quillane
