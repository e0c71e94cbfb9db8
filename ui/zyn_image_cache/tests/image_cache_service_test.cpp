#include "ui/zyn_image_cache/image_fetcher.h"
#include "ui/zyn_image_cache/image_load_exception.h"
#include "ui/zyn_image_cache/tests/image_cache_fixture.h"
#include "ui/zyn_image_cache/tests/loopback_tls.h"

#include <QSslCertificate>
#include <QSslKey>

#include "kit/async/detached.h"

#include <map>
#include <optional>

namespace zyn::testing {
namespace {

using namespace std::chrono_literals;

TestReply png(QColor colour) { return {.status = 200, .headers = {{"Content-Type", "image/png"}}, .body = pngOf(colour)}; }

// Answered only when the test releases held requests.
TestReply heldPng(QColor colour) {
    TestReply reply = png(colour);
    reply.hold = true;
    return reply;
}

TEST_F(ImageCacheTest, AFirstDisplayDownloadsOnceAndASecondSendsNoRequest) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::blue); });
    auto service = makeService();
    const QString url = server.url("/a.png");
    const QImage first = await(service->imageForUrl(url));
    const QImage second = await(service->imageForUrl(url));
    EXPECT_EQ(server.count("/a.png"), 1);
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(second.pixelColor(0, 0), QColor(Qt::blue));
    // One data file and its sidecar, named by the SHA-256 of the URL.
    const QString name = CacheFolder::fileNameFor(url);
    EXPECT_EQ(name.size(), 64);
    EXPECT_TRUE(QFile::exists(config().folder + "/" + name));
    EXPECT_TRUE(QFile::exists(config().folder + "/" + name + ".json"));
    // No request of the cache carries a token or the app's headers.
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
}

TEST_F(ImageCacheTest, AFailedDownloadLeavesNoFileAndTheNextRequestAsksAgain) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.status = 404, .body = "missing"}; });
    auto service = makeService();
    const QString url = server.url("/gone.png");
    EXPECT_THROW(await(service->bytesForUrl(url)), ImageLoadException);
    EXPECT_EQ(filesInFolder(), 0);
    EXPECT_THROW(await(service->bytesForUrl(url)), ImageLoadException);
    EXPECT_EQ(server.count("/gone.png"), 2);
}

TEST_F(ImageCacheTest, RefusedUrlsAndBodiesWriteNothing) {
    QByteArray big(21 * 1024 * 1024, 'x');
    TestImageServer server([&](const ReceivedRequest& r) {
        if (r.path == "/announced") return TestReply{.body = big};
        if (r.path == "/unannounced") return TestReply{.body = big, .announceLength = false};
        if (r.path == "/to-file") return TestReply{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}};
        if (r.path == "/loop") return TestReply{.status = 302, .headers = {{"Location", "/loop"}}};
        return TestReply{.status = 500};
    });
    auto service = makeService();
    const QString cases[] = {
        "file:///etc/hostname",
        "data:image/png;base64,iVBORw0KGgo=",
        "qrc:/zyn_design/assets/images/loading.png",
        "ftp://127.0.0.1/a.png",
        "not a url",
        server.url("/announced"),
        server.url("/unannounced"),
        server.url("/to-file"),
        server.url("/loop"),
    };
    for (const QString& url : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_THROW(await(service->bytesForUrl(url)), ImageLoadException);
    }
    EXPECT_EQ(filesInFolder(), 0);
    // Five redirects are followed, the sixth is refused.
    EXPECT_EQ(server.count("/loop"), 6);
}

TEST_F(ImageCacheTest, RedirectsAreFollowedOnlyToWebSchemesAndNeverDownToHttp) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a.test/x", "http://b.test/y", true},   {"http://a.test/x", "https://b.test/y", true},
        {"https://a.test/x", "https://b.test/y", true}, {"https://a.test/x", "http://b.test/y", false},
        {"https://a.test/x", "HTTP://b.test/y", false}, {"http://a.test/x", "file:///etc/passwd", false},
        {"http://a.test/x", "data:text/plain,hi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(!redirectRefusal(QUrl(c.from), QUrl(c.to)).has_value(), c.allowed);
    }
    TestImageServer server([](const ReceivedRequest& r) {
        if (r.path == "/old") return TestReply{.status = 301, .headers = {{"Location", "/new"}}};
        return png(Qt::green);
    });
    auto service = makeService();
    EXPECT_EQ(await(service->imageForUrl(server.url("/old"))).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(server.count("/new"), 1);
}

// Against a real HTTPS server on 127.0.0.1 (trusted by this process for the test): its images
// are fetched, and its redirect down to plain http is refused with nothing asked there and
// nothing written.
TEST_F(ImageCacheTest, AnHttpsToHttpRedirectIsRefusedEndToEnd) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const auto certificates = QSslCertificate::fromData(loopbackCertificatePem);
    ASSERT_EQ(certificates.size(), 1);
    tls.setLocalCertificate(certificates.front());
    tls.setPrivateKey(QSslKey(loopbackKeyPem, QSsl::Ec));
    ASSERT_FALSE(tls.privateKey().isNull());
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(trusting);
    struct Restore {
        QSslConfiguration previous;
        ~Restore() { QSslConfiguration::setDefaultConfiguration(previous); }
    } restore{previous};

    TestImageServer plain([](const ReceivedRequest&) { return png(Qt::red); });
    const QByteArray downTo = plain.url("/down.png");
    TestImageServer secure(
        [&](const ReceivedRequest& r) {
            if (r.path == "/down") return TestReply{.status = 302, .headers = {{"Location", downTo}}};
            if (r.path == "/up") return TestReply{.status = 302, .headers = {{"Location", "/ok.png"}}};
            return png(Qt::green);
        },
        tls);
    auto service = makeService();
    EXPECT_EQ(await(service->imageForUrl(secure.url("/up"))).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(secure.count("/ok.png"), 1);
    const int stored = filesInFolder();
    EXPECT_THROW(await(service->bytesForUrl(secure.url("/down"))), std::exception);
    EXPECT_EQ(secure.count("/down"), 1);
    EXPECT_EQ(plain.requests().size(), 0);
    EXPECT_EQ(filesInFolder(), stored);
    EXPECT_FALSE(CacheFolder(config().folder).readRecord(secure.url("/down")).has_value());
}

TEST_F(ImageCacheTest, NoMoreThanTenDownloadsRunAtOnceAcrossHosts) {
    auto open = std::make_shared<OpenRequests>();
    const auto handler = [](const ReceivedRequest&) {
        TestReply reply = png(Qt::red);
        reply.hold = true;
        return reply;
    };
    TestImageServer a(handler, open), b(handler, open), c(handler, open);
    auto service = makeService();
    int done = 0;
    std::vector<QCoro::Task<>> tasks;
    for (TestImageServer* server : {&a, &b, &c}) {
        for (int i = 0; i < 4; ++i) {
            const QString url = server->url("/" + QByteArray::number(i) + ".png");
            tasks.push_back([](ImageCacheService& s, QString u, int& n) -> QCoro::Task<> {
                co_await s.bytesForUrl(u);
                ++n;
            }(*service, url, done));
        }
    }
    const auto received = [&] { return a.requests().size() + b.requests().size() + c.requests().size(); };
    ASSERT_TRUE(until([&] { return received() == 10; }));
    EXPECT_EQ(service->downloadsInProgress(), 10);
    EXPECT_EQ(service->downloadsWaiting(), 2);
    EXPECT_EQ(open->open, 10);
    ASSERT_TRUE(until([&] {
        for (TestImageServer* server : {&a, &b, &c}) server->releaseHeld();
        return done == 12;
    }));
    EXPECT_EQ(received(), 12u);
    EXPECT_EQ(open->maxOpen, 10);
}

TEST_F(ImageCacheTest, ARequestForAUrlBeingDownloadedJoinsIt) {
    TestImageServer server([](const ReceivedRequest&) { return heldPng(Qt::cyan); });
    auto service = makeService();
    const QString url = server.url("/joined.png");
    std::optional<QByteArray> first, second;
    auto t1 = [](ImageCacheService& s, QString u, std::optional<QByteArray>& out) -> QCoro::Task<> {
        out = co_await s.bytesForUrl(u);
    }(*service, url, first);
    auto t2 = [](ImageCacheService& s, QString u, std::optional<QByteArray>& out) -> QCoro::Task<> {
        out = co_await s.bytesForUrl(u);
    }(*service, url, second);
    ASSERT_TRUE(until([&] { return server.requests().size() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(until([&] { return first && second; }));
    EXPECT_EQ(server.count("/joined.png"), 1);
    EXPECT_EQ(*first, *second);
}

// Emptying the cache (signing out) or evicting a URL while it downloads: the waiting display
// still gets its bytes, but nothing removed comes back to the folder.
TEST_F(ImageCacheTest, ADownloadRunningWhenTheCacheIsEmptiedOrTheUrlEvictedStoresNothing) {
    TestImageServer server([](const ReceivedRequest&) { return heldPng(Qt::darkBlue); });
    auto service = makeService();
    for (const bool emptyAll : {true, false}) {
        SCOPED_TRACE(emptyAll ? "emptied" : "evicted");
        const QString url = server.url(emptyAll ? "/before-sign-out.png" : "/old-avatar.png");
        std::optional<QByteArray> got;
        kit::startDetached([](ImageCacheService& s, QString u, std::optional<QByteArray>& out) -> QCoro::Task<> {
            out = co_await s.bytesForUrl(u);
        }(*service, url, got));
        ASSERT_TRUE(until([&] { return server.open().open == 1; }));
        if (emptyAll) service->emptyCache();
        else await(service->evictFromCache(url));
        server.releaseHeld();
        ASSERT_TRUE(until([&] { return got.has_value(); }));
        EXPECT_EQ(*got, pngOf(Qt::darkBlue));
        EXPECT_EQ(filesInFolder(), 0);
    }
    // A later display asks again and stores as usual.
    const QString again = server.url("/old-avatar.png");
    std::optional<QByteArray> got;
    kit::startDetached([](ImageCacheService& s, QString u, std::optional<QByteArray>& out) -> QCoro::Task<> {
        out = co_await s.bytesForUrl(u);
    }(*service, again, got));
    ASSERT_TRUE(until([&] { return server.open().open == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(filesInFolder(), 2);
}

TEST_F(ImageCacheTest, AStalledReplyFreesItsSlotAtTheTimeout) {
    TestImageServer server([](const ReceivedRequest& r) {
        if (r.path == "/stall") return TestReply{.stall = true};
        return png(Qt::yellow);
    });
    ImageCacheConfig c = config();
    c.maxConcurrentDownloads = 1;
    auto service = makeService(c);
    bool stalledFailed = false;
    std::optional<QByteArray> after;
    auto t1 = [](ImageCacheService& s, QString u, bool& failed) -> QCoro::Task<> {
        try {
            co_await s.bytesForUrl(u);
        } catch (const ImageLoadException&) {
            failed = true;
        }
    }(*service, server.url("/stall"), stalledFailed);
    auto t2 = [](ImageCacheService& s, QString u, std::optional<QByteArray>& out) -> QCoro::Task<> {
        out = co_await s.bytesForUrl(u);
    }(*service, server.url("/next"), after);
    ASSERT_TRUE(until([&] { return server.requests().size() == 1; }));
    clock_.advance(59s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stalledFailed);
    EXPECT_EQ(service->downloadsWaiting(), 1);
    clock_.advance(2s);
    ASSERT_TRUE(until([&] { return stalledFailed && after.has_value(); }));
    EXPECT_EQ(server.count("/next"), 1);
    EXPECT_EQ(filesInFolder(), 2);  // the second image and its sidecar only
}

TEST_F(ImageCacheTest, AFileOlderThanThirtyDaysIsFetchedAgain) {
    int served = 0;
    TestImageServer server([&](const ReceivedRequest&) { return png(++served == 1 ? Qt::red : Qt::blue); });
    auto service = makeService();
    const QString url = server.url("/cover.png");
    await(service->imageForUrl(url));
    clock_.advance(29 * 24h);
    EXPECT_EQ(await(service->imageForUrl(url)).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(server.count("/cover.png"), 1);
    clock_.advance(2 * 24h);  // 31 days after the fetch
    EXPECT_EQ(await(service->imageForUrl(url)).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(server.count("/cover.png"), 2);
}

TEST_F(ImageCacheTest, TheObjectBeyondTheLimitRemovesTheLeastRecentlyUsed) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::magenta); });
    auto service = makeService();
    const auto url = [&](int i) { return QString(server.url("/" + QByteArray::number(i))); };
    for (int i = 0; i < 200; ++i) {
        await(service->bytesForUrl(url(i)));
        clock_.advance(1s);
    }
    await(service->bytesForUrl(url(0)));  // used again: image 1 is now the least recently used
    clock_.advance(1s);
    await(service->bytesForUrl(url(200)));
    const CacheFolder folder(config().folder);
    EXPECT_EQ(folder.readAll().size(), 200u);
    EXPECT_TRUE(folder.readRecord(url(0)).has_value());
    EXPECT_FALSE(folder.readRecord(url(1)).has_value());
    EXPECT_FALSE(QFile::exists(config().folder + "/" + CacheFolder::fileNameFor(url(1))));
    EXPECT_TRUE(folder.readRecord(url(2)).has_value());
    EXPECT_TRUE(folder.readRecord(url(200)).has_value());
    EXPECT_EQ(filesInFolder(), 400);
}

// The engine counts its own stores; the folder's sidecars are read again only now and then,
// and that recount brings in what another engine stored, whose oldest entries then go first.
TEST_F(ImageCacheTest, TrimmingKeepsARunningCountAndStillEvictsTheOldestPastTheLimit) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::cyan); });
    auto one = makeService();
    auto two = makeService();
    one->fillIndex();  // knows nothing of what two stores next
    const auto url = [&](const char* who, int i) { return QString(server.url("/" + QByteArray(who) + QByteArray::number(i))); };
    for (int i = 0; i < 150; ++i) {
        await(two->bytesForUrl(url("two", i)));
        clock_.advance(1s);
    }
    const int scansBefore = one->folderScans();
    for (int i = 0; i < 60; ++i) {
        await(one->bytesForUrl(url("one", i)));
        clock_.advance(1s);
    }
    EXPECT_LE(one->folderScans() - scansBefore, 2);  // not one per download
    const CacheFolder folder(config().folder);
    EXPECT_EQ(folder.readAll().size(), 200u);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(folder.readRecord(url("two", i)).has_value()) << i;
    EXPECT_TRUE(folder.readRecord(url("two", 10)).has_value());
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(folder.readRecord(url("one", i)).has_value()) << i;
}

// An entry the trimmer's index thinks oldest but another engine used since is kept.
TEST_F(ImageCacheTest, TrimmingReadsTheOldestSidecarAgainBeforeRemovingIt) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::yellow); });
    ImageCacheConfig small = config();
    small.maxObjects = 3;
    auto one = makeService(small);
    auto two = makeService(small);
    const auto url = [&](int i) { return QString(server.url("/" + QByteArray::number(i))); };
    for (int i = 0; i < 3; ++i) {
        await(one->bytesForUrl(url(i)));
        clock_.advance(1s);
    }
    await(two->bytesForUrl(url(0)));  // from the folder: no request
    two->flushLastUse();
    clock_.advance(1s);
    await(one->bytesForUrl(url(3)));
    const CacheFolder folder(small.folder);
    EXPECT_TRUE(folder.readRecord(url(0)).has_value());
    EXPECT_FALSE(folder.readRecord(url(1)).has_value());
    EXPECT_EQ(folder.readAll().size(), 3u);
    EXPECT_EQ(server.count("/0"), 1);
}

TEST_F(ImageCacheTest, LastUseTimesReachTheSidecarsInBatches) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::gray); });
    auto service = makeService();
    const QString url = server.url("/seen.png");
    await(service->bytesForUrl(url));
    const CacheFolder folder(config().folder);
    const std::int64_t fetched = folder.readRecord(url)->lastUsed;
    clock_.advance(5s);
    await(service->bytesForUrl(url));
    await(service->bytesForUrl(url));
    EXPECT_EQ(folder.readRecord(url)->lastUsed, fetched);  // noted, not yet written
    clock_.advance(30s);
    EXPECT_EQ(folder.readRecord(url)->lastUsed, fetched + 5'000'000);
    clock_.advance(1s);
    await(service->bytesForUrl(url));
    service.reset();  // the end writes what is noted
    EXPECT_EQ(folder.readRecord(url)->lastUsed, fetched + 36'000'000);
}

// Two engines (each its own index) on one folder, as in two processes.
TEST_F(ImageCacheTest, EnginesSharingTheFolderSeeEachOthersFilesAndEvictions) {
    TestImageServer server([](const ReceivedRequest&) { return png(Qt::darkGreen); });
    auto one = makeService();
    auto two = makeService();
    const QString url = server.url("/shared.png");
    two->fillIndex();  // its index knows nothing of the file yet
    await(one->bytesForUrl(url));
    await(two->bytesForUrl(url));
    EXPECT_EQ(server.count("/shared.png"), 1);
    await(one->evictFromCache(url));
    EXPECT_EQ(await(two->imageForUrl(url)).pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(server.count("/shared.png"), 2);
    two->emptyCache();
    EXPECT_EQ(filesInFolder(), 0);
    await(one->bytesForUrl(url));
    EXPECT_EQ(server.count("/shared.png"), 3);
}

TEST_F(ImageCacheTest, UndecodableOrHugeImagesFailToDecode) {
    QImage huge(9000, 9000, QImage::Format_Mono);  // 8-bit decode: far past a 16 MiB limit
    huge.fill(0);
    QByteArray hugePng;
    {
        QBuffer buffer(&hugePng);
        buffer.open(QIODevice::WriteOnly);
        huge.save(&buffer, "PNG");
    }
    TestImageServer server([&](const ReceivedRequest& r) {
        if (r.path == "/huge.png") return TestReply{.body = hugePng};
        return TestReply{.body = "<html>not an image</html>"};
    });
    ImageCacheConfig c = config();
    c.decodeAllocationLimitMiB = 16;
    auto service = makeService(c);
    EXPECT_THROW(await(service->imageForUrl(server.url("/page.png"))), ImageLoadException);
    EXPECT_THROW(await(service->imageForUrl(server.url("/huge.png"))), ImageLoadException);
}

// A picture shown in a box is decoded at most the box's size, its aspect kept; one that fits
// stays as it is, and a bound never enlarges.
TEST_F(ImageCacheTest, APictureIsDecodedAtMostItsBoundLarge) {
    const QByteArray square = pngOf(Qt::darkGreen, QSize(3000, 3000)), wide = pngOf(Qt::darkGreen, QSize(4000, 200)),
                     small = pngOf(Qt::darkGreen, QSize(300, 100));
    TestImageServer server([&](const ReceivedRequest& r) {
        if (r.path == "/square.png") return TestReply{.body = square};
        if (r.path == "/wide.png") return TestReply{.body = wide};
        return TestReply{.body = small};
    });
    auto service = makeService();
    const QSize bound(2048, 840);
    EXPECT_EQ(await(service->imageForUrl(server.url("/square.png"), bound)).size(), QSize(840, 840));
    EXPECT_EQ(await(service->imageForUrl(server.url("/wide.png"), bound)).size(), QSize(2048, 102));
    EXPECT_EQ(await(service->imageForUrl(server.url("/small.png"), bound)).size(), QSize(300, 100));
    EXPECT_EQ(await(service->imageForUrl(server.url("/square.png"))).size(), QSize(3000, 3000)) << "unbounded: as uploaded";
    EXPECT_EQ(await(service->imageForUrl(server.url("/square.png"), bound)).pixelColor(10, 10), QColor(Qt::darkGreen));
}

// A picture drawn cropped to a panel is decoded just large enough to cover it, its aspect kept and
// never enlarged; the engine holds one such picture of a URL, the one of the box asked for last,
// beside the pictures it holds to fit a bound.
TEST_F(ImageCacheTest, APictureCoveringABoxIsDecodedAtTheSmallestSizeThatFillsItAndHeldForTheLastBox) {
    const QByteArray portrait = pngOf(Qt::darkCyan, QSize(1200, 1600)), wide = pngOf(Qt::darkCyan, QSize(4000, 200)),
                     small = pngOf(Qt::darkCyan, QSize(300, 100));
    TestImageServer server([&](const ReceivedRequest& r) {
        if (r.path == "/portrait.png") return TestReply{.body = portrait};
        if (r.path == "/wide.png") return TestReply{.body = wide};
        return TestReply{.body = small};
    });
    auto service = makeService();
    const QString cover = server.url("/portrait.png");
    struct Case {
        QString url;
        QSize box, decoded;
    };
    const Case cases[] = {
        {cover, QSize(600, 300), QSize(600, 800)},      // wider than the picture: its width fills the box
        {cover, QSize(300, 800), QSize(600, 800)},      // taller: its height does
        {cover, QSize(2400, 300), QSize(1200, 1600)},   // larger than the picture: as uploaded
        {server.url("/wide.png"), QSize(600, 400), QSize(4000, 200)},  // the height already no larger
        {server.url("/wide.png"), QSize(600, 100), QSize(2000, 100)},
        {server.url("/small.png"), QSize(600, 400), QSize(300, 100)},
    };
    for (const auto& c : cases) {
        const QImage image = await(service->imageCoveringForUrl(c.url, c.box));
        EXPECT_EQ(image.size(), c.decoded) << c.url.toStdString() << " " << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::darkCyan));
    }

    // Asked for again at the last box, the held picture answers without a decode; a bound's
    // picture of the same URL is held apart from it.
    const QImage fitted = await(service->imageForUrl(cover, QSize(300, 300)));
    EXPECT_EQ(fitted.size(), QSize(225, 300));
    const int decodes = service->decodesStarted();
    EXPECT_EQ(await(service->imageCoveringForUrl(cover, QSize(2400, 300))).size(), QSize(1200, 1600));
    EXPECT_EQ(service->decodesStarted(), decodes);
    EXPECT_EQ(service->heldImage(cover, QSize(300, 300)).cacheKey(), fitted.cacheKey());
    EXPECT_TRUE(service->heldImage(cover, QSize(2400, 300)).isNull()) << "a covering picture is not a bound's";

    // The earlier boxes' pictures are gone: what the engine holds is the last covering picture of
    // each URL and the bound's one.
    const std::int64_t held = 1200 * 1600 * 4 + 2000 * 100 * 4 + 300 * 100 * 4 + 225 * 300 * 4;
    EXPECT_EQ(service->decodedBytes(), held);
    EXPECT_EQ(await(service->imageCoveringForUrl(cover, QSize(600, 300))).size(), QSize(600, 800));
    EXPECT_EQ(service->decodesStarted(), decodes + 1) << "the box asked for before was let go";
    EXPECT_EQ(service->decodedBytes(), held - 1200 * 1600 * 4 + 600 * 800 * 4);
}

// Pictures another user uploads at 5,500 x 5,500 are held decoded at their bound, and all the
// engine holds stay within its budget: the least recently shown goes first, and is decoded again
// from the cached file (not downloaded again) when shown.
TEST_F(ImageCacheTest, DecodedPicturesStayWithinTheBudgetAndALetGoPictureIsDecodedAgain) {
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
    std::map<QByteArray, QByteArray> files;
    for (int i = 0; i < 4; ++i) {
        QImage image(5500, 5500, QImage::Format_RGB32);
        image.fill(colours[i]);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        files["/big" + QByteArray::number(i) + ".png"] = bytes;
    }
    TestImageServer server([&](const ReceivedRequest& r) { return TestReply{.body = files.at(r.path)}; });
    ImageCacheConfig c = config();
    const QSize bound(2048, 840);
    const std::int64_t onePicture = std::int64_t(840) * 840 * 4;
    c.decodedBudgetBytes = 2 * onePicture + onePicture / 2;  // room for two
    auto service = makeService(c);
    const auto url = [&](int i) { return server.url("/big" + QByteArray::number(i) + ".png"); };

    for (int i = 0; i < 4; ++i) {
        const QImage shown = await(service->imageForUrl(url(i), bound));
        EXPECT_EQ(shown.size(), QSize(840, 840)) << i;
        EXPECT_EQ(shown.pixelColor(420, 420), colours[i]) << i;
        EXPECT_LE(service->decodedBytes(), c.decodedBudgetBytes) << i;
    }
    EXPECT_EQ(service->decodedBytes(), 2 * onePicture);
    // The two most recent are held; the first two were let go.
    EXPECT_TRUE(service->heldImage(url(0), bound).isNull());
    EXPECT_TRUE(service->heldImage(url(1), bound).isNull());
    EXPECT_EQ(service->heldImage(url(2), bound).pixelColor(10, 10), colours[2]);
    EXPECT_EQ(service->heldImage(url(3), bound).pixelColor(10, 10), colours[3]);
    EXPECT_TRUE(service->heldImage(url(3), QSize(100, 100)).isNull()) << "held per bound";

    // Shown again, the first is decoded again from the file; the least recently shown (the third,
    // as the fourth was just looked at after it) makes room.
    const QImage again = await(service->imageForUrl(url(0), bound));
    EXPECT_EQ(again.size(), QSize(840, 840));
    EXPECT_EQ(again.pixelColor(420, 420), colours[0]);
    EXPECT_LE(service->decodedBytes(), c.decodedBudgetBytes);
    EXPECT_FALSE(service->heldImage(url(0), bound).isNull());
    EXPECT_TRUE(service->heldImage(url(2), bound).isNull());
    EXPECT_FALSE(service->heldImage(url(3), bound).isNull());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(server.count("/big" + QByteArray::number(i) + ".png"), 1) << i;

    // An evicted file takes its decoded picture with it; an emptied cache holds none.
    await(service->evictFromCache(url(0)));
    EXPECT_TRUE(service->heldImage(url(0), bound).isNull());
    EXPECT_EQ(service->decodedBytes(), onePicture);
    service->emptyCache();
    EXPECT_EQ(service->decodedBytes(), 0);
    EXPECT_TRUE(service->heldImage(url(3), bound).isNull());
}

}  // namespace
}  // namespace zyn::testing
