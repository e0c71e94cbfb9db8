/*
 * Queues written chunks and serves them as a sequential device, copying across chunk edges. Reads
 * drive the flow: each one lowers the buffered count, reports through onSent and may queue a
 * single onWanted call. Writing never asks for more, so even the first request waits for a read.
 */
#include "kit/http/http_body_pipe.h"

#include <QMetaObject>

#include <cstring>

namespace kit {

HttpBodyPipe::HttpBodyPipe(qint64 lowMark) : lowMark_(lowMark) { open(QIODevice::ReadOnly); }

void HttpBodyPipe::write(const QByteArray& bytes) {
    if (finished_ || bytes.isEmpty()) return;
    chunks_.push_back(bytes);
    buffered_ += bytes.size();
    emit readyRead();
}

void HttpBodyPipe::finish() {
    if (finished_) return;
    finished_ = true;
    emit readyRead();
    emit readChannelFinished();
}

qint64 HttpBodyPipe::readData(char* data, qint64 maxSize) {
    qint64 copied = 0;
    while (copied < maxSize && !chunks_.empty()) {
        const QByteArray& front = chunks_.front();
        // With chunks of 5 and 3 bytes and maxSize 6, the passes copy 5 and then 1, leaving
        // offset_ at 1.
        const qint64 n = std::min(maxSize - copied, qint64(front.size()) - offset_);
        std::memcpy(data + copied, front.constData() + offset_, size_t(n));
        copied += n;
        offset_ += n;
        if (offset_ == front.size()) {
            chunks_.pop_front();
            offset_ = 0;
        }
    }
    buffered_ -= copied;
    sent_ += copied;
    if (copied > 0 && onSent) onSent(copied);
    askIfLow();
    // Zero means nothing to read yet; -1 ends the body.
    if (copied == 0 && finished_) return -1;
    return copied;
}

void HttpBodyPipe::askIfLow() {
    if (finished_ || asking_ || buffered_ >= lowMark_ || !onWanted) return;
    // Asked from the event loop, never inside the transfer's read.
    asking_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            asking_ = false;
            if (!finished_ && buffered_ < lowMark_ && onWanted) onWanted();
        },
        Qt::QueuedConnection);
}

}  // namespace kit
