#include "ui/quillane/utils/bytes_chunker.h"

namespace quillane {

void BytesChunker::add(QByteArrayView bytes) {
    buffer_.append(bytes);
    while (buffer_.size() >= kChunkSize) {
        // Taken out of the buffer before the sink runs, so a sink that adds bytes keeps order.
        QByteArray chunk = buffer_.first(kChunkSize);
        buffer_.remove(0, kChunkSize);
        sink_(std::move(chunk));
    }
}

void BytesChunker::flush() {
    QByteArray rest;
    rest.swap(buffer_);
    if (!rest.isEmpty()) sink_(std::move(rest));
}

}  // namespace quillane
