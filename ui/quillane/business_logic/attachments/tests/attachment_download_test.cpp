// Pasted content as files (bytes, file, data and http URIs), the built-in images, and saving an
// attachment to disk: only a 2xx body is written, and the bearer goes only to the backend.
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/backend/generated_mapping.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/zyn_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace quillane::testing {
namespace {

// The length of 16 is given because the bytes contain NULs: 8 of signature, 4 of chunk length and
// 4 of "IHDR". Without it the array would end at the first NUL, after 8 bytes.
const QByteArray kDownloadedPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);

// Each test gets its own development server, temporary directory and error recorder. SetUp joins
// them into one AttachmentHttpService whose requests can carry the token of a freshly minted user.
// Tests that fetch through useCase must assign it first.
class AttachmentDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto token = server.mintToken(QStringLiteral("ada@example.com"));
        ASSERT_TRUE(token);
        const QString bearer = token->token;
        // The token provider captures the bearer by value because the generator is kept in a
        // member and outlives SetUp.
        headers = std::make_shared<HttpRequestHeadersGenerator>(
            [bearer]() -> QCoro::Task<std::optional<QString>> { co_return bearer; }, QStringLiteral("1.0.0"), errors);
        // The rule is built from this server's base URL alone, so the loopback servers that tests
        // start on other ports count as foreign hosts and get no bearer.
        auto downloads = std::make_shared<UrlClientFactory>(headers, QSet<QString>{},
                                                            AttachmentHttpService::endpointBearerRule({QUrl(server.baseUrl())}));
        auto rest = createGeneratedRestClient(QUrl(server.baseUrl()), headers, errors, std::make_shared<GeneratedMapping>());
        http = std::make_shared<AttachmentHttpService>(ZynBackend::create(rest), downloads, errors);
    }

    // Runs the coroutine to its end and lets its exceptions through, which the tests expecting a
    // throw rely on. An empty optional means there was nothing usable to attach.
    std::optional<AttachmentFileInfo> fetch(AttachmentType type) { return kit::testing::awaitNetwork(useCase.call(std::move(type))); }

    QTemporaryDir dir;
    devserver::testing::DevServerProcess server;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<HttpRequestHeadersGenerator> headers;
    std::shared_ptr<AttachmentHttpService> http;
    // Starts with a null service because http exists only after SetUp has run.
    DownloadFileUseCase useCase{nullptr};
};

// Covers the sources that need no network. The name and type come from the caller, the content or
// the URI, and a source without usable content gives none instead of an exception.
TEST_F(AttachmentDownloadTest, BytesFilesAndDataUrisBecomeNamedFiles) {
    useCase = DownloadFileUseCase(http);
    // With no name given, the type is read from the PNG signature and supplies the extension, so
    // the result is "no_name.png".
    const auto png = fetch(AttachmentBytes{std::make_shared<const QByteArray>(kDownloadedPng), std::nullopt});
    ASSERT_TRUE(png);
    EXPECT_EQ(png->fileName, "no_name.png");
    EXPECT_EQ(png->mimeType, "image/png");
    // "zz" matches no known signature, so the extension becomes the literal "null" and the type
    // falls back to the generic binary one.
    const auto unknown = fetch(AttachmentBytes{std::make_shared<const QByteArray>("zz"), std::nullopt});
    EXPECT_EQ(unknown->fileName, "no_name.null");
    EXPECT_EQ(unknown->mimeType, "application/octet-stream");
    const auto bytes = std::make_shared<const QByteArray>("x");
    EXPECT_EQ(fetch(AttachmentBytes{bytes, QStringLiteral("a.txt")})->bytes, bytes);  // the same list

    // The space checks that the name comes back decoded, as "my file.png" and not with "%20".
    const QString path = dir.filePath(QStringLiteral("my file.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDownloadedPng);
    // Closing flushes the buffered bytes, so the fetch below sees the full 16.
    file.close();
    const auto local = fetch(AttachmentUri{QUrl::fromLocalFile(path)});
    ASSERT_TRUE(local);
    EXPECT_EQ(local->fileName, "my file.png");
    EXPECT_EQ(local->size, kDownloadedPng.size());
    EXPECT_EQ(local->localUrl, QUrl::fromLocalFile(path).toString());
    // A directory is a valid file URL but has no content to read, so the result is none.
    EXPECT_FALSE(fetch(AttachmentUri{QUrl::fromLocalFile(dir.path())}));

    const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(kDownloadedPng.toBase64());
    const auto decoded = fetch(AttachmentUri{QUrl(data)});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded->bytes, kDownloadedPng);
    // A data URI has no file name, so one is derived from the URI text and the type. The expected
    // name is computed from the same toString() form, since another spelling of the URI could give
    // another name.
    EXPECT_EQ(decoded->fileName, DownloadFileUseCase::fileNameFromUri(QUrl(data).toString(), QStringLiteral("image/png")));
    EXPECT_TRUE(decoded->fileName.endsWith(QStringLiteral(".png")));
    // An empty payload counts as nothing to attach, although the URI itself is well formed.
    EXPECT_FALSE(fetch(AttachmentUri{QUrl(QStringLiteral("data:image/png;base64,"))}));
    // A scheme that is not handled gives none and does not throw.
    EXPECT_FALSE(fetch(AttachmentUri{QUrl(QStringLiteral("ftp://example.invalid/a.png"))}));
    // Stable across runs: the name is no seeded hash.
    EXPECT_EQ(DownloadFileUseCase::fileNameFromUri(QStringLiteral("https://x/a"), QStringLiteral("image/png")),
              DownloadFileUseCase::fileNameFromUri(QStringLiteral("https://x/a"), QStringLiteral("image/png")));
}

TEST_F(AttachmentDownloadTest, DataUrisDecodeBase64OnlyWhenMarked) {
    useCase = DownloadFileUseCase(http);
    struct Case {
        const char* uri;
        QByteArray bytes;
        const char* mimeType;
    };
    // The marker is found in any letter case and after other parameters. Without it the payload is
    // only percent-decoded, so "aGVsbG8=" stays those 8 characters while the first row turns them
    // into "hello". A missing media type means text/plain, and parameters such as charset are
    // dropped from the type. The last row needs an explicit length of 2 because its first byte is
    // NUL.
    const Case cases[] = {
        {"data:text/plain;base64,aGVsbG8=", "hello", "text/plain"},
        {"data:text/plain;charset=utf-8;BASE64,aGVsbG8=", "hello", "text/plain"},
        {"data:text/plain,hello%20world", "hello world", "text/plain"},
        {"data:,a%2Cb", "a,b", "text/plain"},
        {"data:text/plain;charset=utf-8,aGVsbG8=", "aGVsbG8=", "text/plain"},
        {"data:application/octet-stream,%00%FF", QByteArray("\0\xff", 2), "application/octet-stream"},
    };
    for (const Case& c : cases) {
        const auto file = fetch(AttachmentUri{QUrl(QString::fromLatin1(c.uri))});
        ASSERT_TRUE(file) << c.uri;
        EXPECT_EQ(*file->bytes, c.bytes) << c.uri;
        EXPECT_EQ(file->size, c.bytes.size()) << c.uri;
        EXPECT_EQ(file->mimeType, QString::fromLatin1(c.mimeType)) << c.uri;
    }
    // A URI marked as Base64 whose content is not fails with the format error.
    EXPECT_THROW(fetch(AttachmentUri{QUrl(QStringLiteral("data:text/plain;base64,not*base64"))}), kit::FormatException);
}

TEST_F(AttachmentDownloadTest, HttpUrisAreFetchedWithTheBearerOnlyForTheBackend) {
    useCase = DownloadFileUseCase(http);
    // Plays a foreign web host: "/none" answers 204 without a body, and every other path answers
    // the PNG bytes.
    LoopbackHttpServer other([](const RecordedRequest& request) {
        if (request.path == QStringLiteral("/none")) return ScriptedReply{204, {}, {}};
        return ScriptedReply{200, kDownloadedPng, {}};
    });
    const auto image = fetch(AttachmentUri{other.url(QStringLiteral("/pics/../cat.png?size=2"))});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mimeType, "image/png");
    EXPECT_EQ(*image->bytes, kDownloadedPng);
    // Downloaded content has no file on this machine, so there is no local URL to show.
    EXPECT_FALSE(image->localUrl);
    ASSERT_EQ(other.requests().size(), 1u);
    // The token must not leave the backend, so a foreign host sees no bearer header.
    EXPECT_FALSE(other.requests()[0].hasHeader("X-Custom-Bearer"));
    // A 204 is a success without content, which gives none.
    EXPECT_FALSE(fetch(AttachmentUri{other.url(QStringLiteral("/none"))}));

    // The stand-in's own built-in image is fetched with the bearer.
    server.control(QStringLiteral("requests"), nlohmann::ordered_json{{"clear", true}});
    // The request log was cleared just above, so the count of 1 below covers this fetch alone.
    const auto svg = fetch(AttachmentUri{QUrl(server.baseUrl() + QStringLiteral("/predefined-images/0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b03/fox.svg"))});
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->mimeType, "image/svg+xml");  // by the name's extension: SVG has no signature
    const auto requests = server.control(QStringLiteral("requests")).json()["requests"];
    ASSERT_EQ(requests.size(), 1u);
    // The server records which user a bearer belongs to; a null here would mean the request
    // arrived without a valid token.
    EXPECT_NE(requests[0]["bearer_user"], nullptr);
    // A picture that cannot be had from the backend gives none too, with no exception.
    EXPECT_FALSE(fetch(AttachmentUri{QUrl(server.baseUrl() + QStringLiteral("/predefined-images/x/none.svg"))}));
}

// A web picture larger than an upload may be is not fetched: none, and nothing reported.
TEST_F(AttachmentDownloadTest, AnHttpBodyLargerThanAnUploadIsNotFetched) {
    useCase = DownloadFileUseCase(http);
    LoopbackHttpServer other([](const RecordedRequest& request) {
        QByteArray body = kDownloadedPng;
        // Both bodies begin with the PNG signature and are padded with zeros, so they differ only
        // in length: one is exactly at the limit and the other a single byte over. This pins the
        // limit as inclusive.
        body.resize(request.path == QStringLiteral("/large.png") ? kMaxUploadBytes + 1 : kMaxUploadBytes, '\0');
        return ScriptedReply{200, body, {}};
    });
    const auto fits = fetch(AttachmentUri{other.url(QStringLiteral("/fits.png"))});
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size, kMaxUploadBytes);
    EXPECT_EQ(fits->mimeType, "image/png");
    EXPECT_FALSE(fetch(AttachmentUri{other.url(QStringLiteral("/large.png"))}));
    // An oversized picture is an ordinary outcome for pasted content, so it must not reach error
    // reporting.
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(AttachmentDownloadTest, SavingWritesOnlyASuccessfulBody) {
    // "/missing" answers an error page with a body, the content that must not end up in the user's
    // file.
    LoopbackHttpServer other([](const RecordedRequest& request) {
        if (request.path == QStringLiteral("/missing")) return ScriptedReply{404, "<html>not found</html>", {}};
        return ScriptedReply{200, "content", {}};
    });
    const QString target = dir.filePath(QStringLiteral("saved.txt"));
    std::optional<QString> suggested;
    // The lambda stands in for the save dialog: it records the proposed name and always picks
    // target. The URL after it is the backend address the service accepts, here this loopback
    // server.
    auto service = std::make_shared<DesktopAttachmentDownloadService>(
        [&](QString name) -> QCoro::Task<std::optional<QString>> {
            suggested = name;
            co_return target;
        },
        other.url(QStringLiteral("/")));
    DownloadAndSaveAttachmentUseCase save(service);
    ZynAttachment attachment;
    attachment.fileName = QStringLiteral("notes.txt");
    // The size must cover the body, because it also caps the download: "content" is 7 bytes.
    attachment.size = 7;
    attachment.url = other.url(QStringLiteral("/file")).toString();
    kit::testing::awaitNetwork(save.call(attachment));
    EXPECT_EQ(suggested, "notes.txt");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "content");
    saved.close();
    // The first save is removed so that the later check for a missing file can tell whether the
    // failed download wrote anything.
    ASSERT_TRUE(QFile::remove(target));
    EXPECT_FALSE(other.requests()[0].hasHeader("X-Custom-Bearer"));

    attachment.url = other.url(QStringLiteral("/missing")).toString();
    // 64 is more than the 22 bytes of the error page, so the 404 status causes the failure and not
    // the size cap.
    attachment.size = 64;
    EXPECT_THROW(kit::testing::awaitNetwork(save.call(attachment)), AttachmentDownloadFailedException);
    EXPECT_FALSE(QFile::exists(target));
    attachment.url.reset();
    kit::testing::awaitNetwork(save.call(attachment));  // no URL: nothing
    // The two requests are "/file" and "/missing"; the save without a URL sent none.
    EXPECT_EQ(other.requests().size(), 2u);
}

// Another user's attachment names its address: only the backend's own is fetched, at most the
// attachment's size is taken, and nothing is saved otherwise (the dialog is not even opened).
TEST_F(AttachmentDownloadTest, SavingFetchesOnlyTheBackendsAddressesAndNoMoreThanTheSize) {
    // The long file is 4096 bytes, and other paths answer 7 bytes, so a refused address would
    // yield a body that fits if it were fetched after all.
    LoopbackHttpServer backend([](const RecordedRequest& request) {
        if (request.path == QStringLiteral("/files/t/long.txt")) return ScriptedReply{200, QByteArray(4096, 'x'), {}};
        return ScriptedReply{200, "content", {}};
    });
    LoopbackHttpServer elsewhere([](const RecordedRequest&) { return ScriptedReply{200, "elsewhere", {}}; });
    const QString target = dir.filePath(QStringLiteral("saved.txt"));
    // Counts how often the save dialog opens, to show that refusals and failures happen before the
    // user is asked.
    int dialogs = 0;
    auto service = std::make_shared<DesktopAttachmentDownloadService>(
        [&](QString) -> QCoro::Task<std::optional<QString>> {
            ++dialogs;
            co_return target;
        },
        backend.url(QStringLiteral("/")));
    DownloadAndSaveAttachmentUseCase save(service);
    const QUrl base = backend.url(QStringLiteral("/"));
    QUrl withUser = backend.url(QStringLiteral("/files/t/a.txt"));
    // Same scheme, host and port as the backend, yet a user name in the address is enough for
    // refusal.
    withUser.setUserName(QStringLiteral("bob"));
    QUrl otherScheme = backend.url(QStringLiteral("/files/t/a.txt"));
    // Same host and port with another scheme, so comparing host and port alone would let it
    // through.
    otherScheme.setScheme(QStringLiteral("https"));
    const QString refused[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("file:///dev/zero"),
        QStringLiteral("FILE:///etc/passwd"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("data:text/plain;base64,aGk="),
        QStringLiteral("ftp://127.0.0.1/a.txt"),
        QStringLiteral("smb://192.168.1.1/share/a.txt"),
        elsewhere.url(QStringLiteral("/files/t/a.txt")).toString(),
        QStringLiteral("http://localhost:%1/files/t/a.txt").arg(elsewhere.url(QStringLiteral("/")).port()),
        QStringLiteral("http://192.168.1.1/files/t/a.txt"),
        QStringLiteral("http://10.0.0.1:%1/files/t/a.txt").arg(base.port()),
        withUser.toString(),
        otherScheme.toString(),
    };
    for (const QString& url : refused) {
        ZynAttachment attachment;
        attachment.fileName = QStringLiteral("Q3 report.txt");
        attachment.size = 7;
        attachment.url = url;
        EXPECT_THROW(kit::testing::awaitNetwork(save.call(attachment)), AttachmentAddressRefusedException) << url.toStdString();
    }
    // Neither server was contacted, so the address is checked before a request goes out and not
    // after the answer.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(target));

    // A body longer than the attachment says is not taken; the exact size is.
    ZynAttachment attachment;
    attachment.fileName = QStringLiteral("long.txt");
    // 100 is far below the 4096 bytes served, so the download stops with the size error and no
    // dialog opens.
    attachment.size = 100;
    attachment.url = backend.url(QStringLiteral("/files/t/long.txt")).toString();
    EXPECT_THROW(kit::testing::awaitNetwork(save.call(attachment)), kit::HttpBodyTooLargeException);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(dialogs, 0);
    // Raising the size to the exact body length makes the same URL acceptable, so the cap is
    // inclusive.
    attachment.size = 4096;
    kit::testing::awaitNetwork(save.call(attachment));
    EXPECT_EQ(QFileInfo(target).size(), 4096);
    // The one dialog belongs to this last save; the body is taken first and the place asked for
    // afterwards.
    EXPECT_EQ(dialogs, 1);
}

// An attachment's name can come from another user, so the proposal must not choose a directory,
// hide the file or disguise its extension.
TEST(AttachmentSaveName, TheDialogProposesTheLastSegmentWithoutHiddenOrTurningCharacters) {
    // Both "/" and "\" separate segments, and an empty or dots-only result becomes "attachment".
    // Each control or direction character turns into one underscore: U+202E would make "invoice",
    // "gpj.exe" display as if it ended in "jpg". Leading dots go, as do outer spaces and trailing
    // dots, while accents and emoji stay. The NUL row gives its length of 11, since the text would
    // otherwise end after "nul".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Q3 report.txt"), QStringLiteral("Q3 report.txt")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("."), QStringLiteral("attachment")},
        {QString(), QStringLiteral("attachment")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("../../.ssh/authorized_keys"), QStringLiteral("authorized_keys")},
        {QStringLiteral("..\\..\\evil.bat"), QStringLiteral("evil.bat")},
        {QStringLiteral("dir/"), QStringLiteral("attachment")},
        {QStringLiteral("invoice\u202Egpj.exe"), QStringLiteral("invoice_gpj.exe")},
        {QStringLiteral("a\u2066b\u2069\u200Fc\u061C.txt"), QStringLiteral("a_b__c_.txt")},
        {QStringLiteral("new\nline.txt"), QStringLiteral("new_line.txt")},
        {QStringLiteral("bell\a\x1b[31m.txt"), QStringLiteral("bell__[31m.txt")},
        {QString::fromUtf16(u"nul\0.txt.sh", 11), QStringLiteral("nul_.txt.sh")},
        {QStringLiteral("  trailing dots... "), QStringLiteral("trailing dots")},
        {QStringLiteral("caf\u00E9 \U0001F600.png"), QStringLiteral("caf\u00E9 \U0001F600.png")},
    };
    for (const auto& [given, proposed] : cases) EXPECT_EQ(safeSaveFileName(given), proposed) << given.toStdString();
    // A long name keeps its extension within 255 bytes, whole characters only.
    const QString longName = QString(300, QChar(0x00E9)) + QStringLiteral(".pdf");
    // Each é takes 2 bytes in UTF-8, so the input is 604 bytes long although it has only 304
    // characters.
    const QString kept = safeSaveFileName(longName);
    EXPECT_LE(kept.toUtf8().size(), 255);
    EXPECT_TRUE(kept.endsWith(QStringLiteral(".pdf")));
    // ".pdf" takes 4 of the 255 bytes and leaves 251. That holds 125 whole é, or 250 bytes, so the
    // name ends at 254; half a character is not used to fill the last byte.
    EXPECT_EQ(kept.toUtf8().size(), 254);
}

// Loads the built-in images into a real database, then repeats the load against a failing server
// to show that the stored rows survive.
TEST_F(AttachmentDownloadTest, BuiltInImagesAreStoredAndStayWhenTheServerFails) {
    QTemporaryDir dbDir;
    ZynDatabase database(dbDir.filePath(ZynDatabase::fileName));
    auto attachments = std::make_shared<ZynDatabaseAttachmentsRepository>(database);
    GetPredefinedImagesUseCase get(http, attachments);
    kit::testing::awaitNetwork(get.call());
    std::vector<PredefinedAvatarImage> avatars;
    // The listener writes into avatars by reference, so avatars is declared first and destroyed
    // after the subscription.
    auto watch = WatchPredefinedAvatarImagesUseCase(attachments).call().listen([&](const auto& v) { avatars = v; });
    // The stream delivers through the event loop, so the test has to wait for the two avatars and
    // cannot read them at once.
    EXPECT_TRUE(kit::testing::networkUntil([&] { return avatars.size() == 2; }));
    // Counts the table directly because the watched stream shows only avatars and would miss the
    // covers.
    const auto rows = [&] { return database.sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM attachments")).at(0).integer("n"); };
    // Every picture the server lists is stored, avatars and covers alike.
    const auto listed = server.request("GET", QStringLiteral("/predefined-images"), devserver::testing::DevServerProcess::clientHeaders());
    ASSERT_EQ(listed.status, 200);
    const auto served = std::int64_t(kit::parseJson(listed.body.toStdString()).size());
    // More than the two avatars must be listed, or the row count below could not show that covers
    // are stored as well.
    ASSERT_GT(served, 2);
    EXPECT_EQ(rows(), served);
    server.control(QStringLiteral("rest-fault"), nlohmann::ordered_json{{"path", "/predefined-images"}, {"status", 500}});
    // The list now answers 500. The call must end without throwing and leave the stored pictures
    // in place.
    kit::testing::awaitNetwork(get.call());
    EXPECT_EQ(rows(), served);
    EXPECT_EQ(avatars.size(), 2u);
}

}  // namespace
}  // namespace quillane::testing
