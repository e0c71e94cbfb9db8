// Sources of uploads: the sniffed type, the content handed on whole, files pulled in chunks,
// and the counted copy of a source of unknown size.
#include "ui/quillane/business_logic/attachments/attachment_source.h"

#include "kit/async/stream_controller.h"
#include "kit/async/wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The length is given because the bytes contain zeros, at which a plain C string would end. It
// counts 8 signature bytes, 4 length bytes and the 4 letters IHDR, 16 in all.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);

QByteArray readAll(AttachmentSource& source) {
    QByteArray out;
    bool done = false;
    int chunks = 0;
    auto subscription = source.stream().listen(
        [&](const QByteArray& chunk) {
            out += chunk;
            ++chunks;
            // A pulled source waits for this request before it delivers the next chunk, so leaving
            // it out would stall a file after its first piece.
            source.requestMore();
        },
        {}, [&] { done = true; });
    // The limit turns a stream that never finishes into a failed expectation instead of a hanging
    // test.
    for (int i = 0; i < 10000 && !done; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(done);
    return out;
}

TEST(AttachmentSourceTest, EmptyContentResolvesByNameAndStreamsOneEmptyChunk) {
    bool closed = false;
    AttachmentSource source(QStringLiteral("notes.txt"), 0, [&] { closed = true; }, kit::Stream<QByteArray>::empty());
    // There are no bytes to sniff, so the type can only come from the .txt ending.
    EXPECT_EQ(kit::runPostedUntilDone(source.resolveMimeType()), "text/plain");
    std::vector<QByteArray> chunks;
    bool done = false;
    auto subscription = source.stream().listen([&](const QByteArray& c) { chunks.push_back(c); }, {}, [&] { done = true; });
    for (int i = 0; i < 100 && !done; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(done);
    // The origin yielded nothing, yet the listener gets one chunk, an empty one, before the stream
    // ends.
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].isEmpty());
    source.close();
    EXPECT_TRUE(closed);
}

TEST(AttachmentSourceTest, SniffsTheSignatureOnceAndHandsOnEveryByteInOrder) {
    const QByteArray big = kPng + QByteArray(5 * 1024 * 1024, 'x');
    AttachmentSource source(QStringLiteral("photo.jpg"), big.size() + 3, {}, kit::Stream<QByteArray>::fromValues({big, "abc"}));
    // Both calls are made before either is awaited. The name says jpg and the bytes say PNG, and
    // the bytes win. What was read for sniffing must still reach the reader, which the full
    // comparison below checks.
    auto first = source.resolveMimeType();
    auto second = source.resolveMimeType();
    EXPECT_EQ(kit::runPostedUntilDone(std::move(first)), "image/png");
    EXPECT_EQ(kit::runPostedUntilDone(std::move(second)), "image/png");
    EXPECT_EQ(readAll(source), big + "abc");
}

TEST(AttachmentSourceTest, AFileIsPulledInSmallChunksAndClosingBeforeStreamingCancelsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QByteArray content;
    // A period of 251 does not line up with power-of-two chunk sizes, so swapped or repeated
    // chunks would show in the comparison.
    for (int i = 0; i < 200'000; ++i) content += char(i % 251);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    auto source = AttachmentSource::fromFile(path);
    EXPECT_EQ(source->size(), content.size());
    EXPECT_EQ(source->fileName(), "data.bin");
    EXPECT_EQ(kit::runPostedUntilDone(source->resolveMimeType()), std::nullopt);
    EXPECT_EQ(readAll(*source), content);
    // A missing file is refused when the source is made, not at the first read.
    EXPECT_THROW(AttachmentSource::fromFile(dir.filePath(QStringLiteral("missing"))), kit::StateError);

    bool cancelled = false;
    kit::StreamController<QByteArray> origin(kit::StreamKind::SingleListener, {}, [&] { cancelled = true; });
    AttachmentSource unread(QStringLiteral("x"), 1, {}, origin.stream());
    auto resolving = unread.resolveMimeType();
    // The origin is never closed, so the type has to resolve from this one chunk. Nobody listens
    // to the source's stream afterwards, which leaves close() to cancel the origin.
    origin.add(QByteArray(20, 'a'));
    kit::runPostedUntilDone(std::move(resolving));
    unread.close();
    EXPECT_TRUE(cancelled);
}

TEST(AttachmentSourceTest, ASpooledCopyCountsTheBytesAndStopsPastTheLimit) {
    // The source reports size 0 but delivers 16 + 1000 bytes; the copy's size is the counted 1016.
    auto source = std::make_shared<AttachmentSource>(QStringLiteral("drop"), 0, [] {}, kit::Stream<QByteArray>::fromValues({kPng, QByteArray(1000, 'z')}));
    auto copy = kit::runPostedUntilDone(AttachmentSource::spooled(source, 5000));
    EXPECT_EQ(copy->size(), kPng.size() + 1000);
    EXPECT_EQ(kit::runPostedUntilDone(copy->resolveMimeType()), "image/png");
    EXPECT_EQ(readAll(*copy), kPng + QByteArray(1000, 'z'));
    copy->close();

    // Each chunk fits the limit of 5000 by itself; only the running total of 6000 passes it.
    auto large = std::make_shared<AttachmentSource>(QStringLiteral("drop"), 0, [] {}, kit::Stream<QByteArray>::fromValues({QByteArray(3000, 'a'), QByteArray(3000, 'b')}));
    EXPECT_THROW(kit::runPostedUntilDone(AttachmentSource::spooled(large, 5000)), AttachmentTooLargeException);
}

}  // namespace
}  // namespace quillane::testing
