#pragma once

#include <QByteArray>
#include <QIODevice>

#include <deque>
#include <functional>

namespace kit {

// A streamed request body: a sequential device that a producer writes chunks into and the
// transfer reads from as it sends. It holds only what was written and not yet sent; `onWanted`
// asks the producer for more whenever that falls below the low mark, so a producer that writes
// only when asked keeps the body's memory bounded whatever its length.
class HttpBodyPipe final : public QIODevice {
public:
    explicit HttpBodyPipe(qint64 lowMark = 256 * 1024);

    // Appends bytes to send (after finish() they are refused).
    void write(const QByteArray& bytes);
    // No more bytes will come: reads past the buffered ones end the body.
    void finish();
    bool isFinished() const { return finished_; }
    // Bytes written and not yet read by the transfer.
    qint64 buffered() const { return buffered_; }
    // Bytes the transfer has read so far.
    qint64 sent() const { return sent_; }

    // Called (outside any read) when the buffered bytes fall below the low mark and the body is
    // not finished.
    std::function<void()> onWanted;
    // Called for every piece the transfer takes, with its size.
    std::function<void(qint64)> onSent;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffered_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return finished_ && buffered_ == 0 && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void askIfLow();

    std::deque<QByteArray> chunks_;
    qint64 offset_ = 0;  // into chunks_.front()
    qint64 buffered_ = 0;
    qint64 sent_ = 0;
    qint64 lowMark_;
    bool finished_ = false;
    bool asking_ = false;
};

}  // namespace kit
