#include "ui/zyn_image_cache/tests/image_cache_fixture.h"

#include <QProcess>

namespace zyn::testing {
namespace {

// Runs the probe as a second process on the same folder; its output, or none when it failed.
std::optional<QByteArray> probe(const QString& folder, const QString& action, const QString& url) {
    QProcess process;
    process.start(QStringLiteral(ZYN_IMAGE_CACHE_PROBE), {folder, action, url});
    // The real process answers long before this bound; the test server runs on our event loop.
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(5);
    }
    if (process.state() != QProcess::NotRunning || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput().trimmed();
}

TEST_F(ImageCacheTest, TwoProcessesSharingTheFolderSeeEachOthersFilesAndEvictions) {
    const QByteArray image = pngOf(Qt::darkCyan);
    TestImageServer server([&](const ReceivedRequest&) { return TestReply{.body = image}; });
    const QString url = server.url("/shared.png");
    auto service = makeService();
    service->fillIndex();  // this process's index knows nothing of the file yet
    // The other process downloads; this one finds the file without a request.
    ASSERT_EQ(probe(config().folder, "fetch", url), QByteArray::number(image.size()));
    EXPECT_EQ(server.count("/shared.png"), 1);
    EXPECT_EQ(await(service->bytesForUrl(url)), image);
    EXPECT_EQ(server.count("/shared.png"), 1);
    // The other process evicts; this one's index still names the file, finds it gone, fetches.
    ASSERT_TRUE(probe(config().folder, "evict", url).has_value());
    EXPECT_EQ(await(service->bytesForUrl(url)), image);
    EXPECT_EQ(server.count("/shared.png"), 2);
    // This one evicts; the other process downloads again.
    await(service->evictFromCache(url));
    ASSERT_EQ(probe(config().folder, "fetch", url), QByteArray::number(image.size()));
    EXPECT_EQ(server.count("/shared.png"), 3);
}

}  // namespace
}  // namespace zyn::testing
