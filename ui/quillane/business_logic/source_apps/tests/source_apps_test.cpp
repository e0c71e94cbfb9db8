// The source apps against the stand-in backend and a real database file: the catalogue's copy,
// the registration of an unknown application (its multipart body and its path), the mapping,
// the cache and the repository with its window proxy.
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/http_client.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;
using json = nlohmann::ordered_json;

SourceApp app(const char* id, std::vector<QString> ids) {
    return SourceApp{QString::fromLatin1(id),
                     {{QStringLiteral("64x64"), QStringLiteral("https://icons.invalid/") + QString::fromLatin1(id)}},
                     {{QStringLiteral("default"), QString::fromLatin1(id).toUpper()}},
                     {{std::move(ids), SourceAppPlatformType::macos}},
                     std::nullopt};
}

template <class E>
QString failureOf(std::function<void()> run) {
    try {
        run();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

class SourceAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto token = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(token);
        const QString bearer = token->token;
        const QUrl base(server.baseUrl());
        auto backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), base, {std::make_shared<testing::FixedTokenSource>(bearer), reports});
        auto headers = std::make_shared<HttpRequestHeadersGenerator>(
            [bearer]() -> QCoro::Task<std::optional<QString>> { co_return bearer; }, QStringLiteral("1.0.0"), reports);
        service = std::make_shared<SourceAppsService>(backend, base, headers, std::make_shared<HttpRequestLogger>(reports),
                                                      std::make_shared<kit::HttpClient>());
    }

    std::vector<json> calls(const char* method, const QString& pathPrefix) {
        std::vector<json> found;
        const auto recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"]) {
            if (call["method"] == method && QString::fromStdString(call["path"].get<std::string>()).startsWith(pathPrefix)) found.push_back(call);
        }
        return found;
    }

    devserver::testing::DevServerProcess server;
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseSourceAppsRepository> repository = std::make_shared<ZynDatabaseSourceAppsRepository>(&database);
    DIContainer registry;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<SourceAppsService> service;
};

TEST_F(SourceAppsTest, TheCatalogueIsCopiedInOneBatchAndAFailureWritesNothing) {
    SyncAllSourceAppsUseCase sync(service, repository);
    GetSourceAppIdFromApplicationIdUseCase idOf(repository);
    server.control(QStringLiteral("rest-fault"), {{"path", "/source_apps"}, {"status", 500}, {"count", 1}});
    EXPECT_EQ(failureOf<kit::Exception>([&] { awaitNetwork(sync.call()); }), QStringLiteral("Failed to get all source apps"));
    EXPECT_EQ(failureOf<kit::ArgumentError>([&] { awaitNetwork(idOf.call(QStringLiteral("com.apple.mail"))); }),
              QStringLiteral("No source app found for com.apple.mail"));

    awaitNetwork(sync.call());
    const QString mail = awaitNetwork(idOf.call(QStringLiteral("com.apple.mail")));
    const auto stored = awaitNetwork(repository->getSourceAppById(mail));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->names.front().name, QStringLiteral("Mail"));
    EXPECT_EQ(stored->platforms.front().platform, SourceAppPlatformType::macos);
    EXPECT_EQ(stored->checksum, QStringLiteral("c1"));
    ASSERT_EQ(calls("GET", QStringLiteral("/source_apps")).back()["query"], json::array({json::array({"expand", "true"})}));
}

TEST_F(SourceAppsTest, AnUnknownApplicationIsRegisteredFromItsBytesUnderOnePathSegment) {
    SyncAllSourceAppsUseCase sync(service, repository);
    GetSourceAppIdFromApplicationIdUseCase idOf(repository);
    CreateSourceAppWhenNotRegisteredUseCase create(service, repository);
    const QString sharedIcon = QDir::temp().filePath(QStringLiteral("temp.jpg"));
    const bool iconFileBefore = QFileInfo::exists(sharedIcon);

    // The backend knows Safari: nothing is posted, nothing stored until the next copy.
    awaitNetwork(create.call(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), QByteArray("icon")));
    EXPECT_TRUE(calls("POST", QStringLiteral("/source_apps")).empty());
    EXPECT_EQ(failureOf<kit::ArgumentError>([&] { awaitNetwork(idOf.call(QStringLiteral("com.apple.Safari"))); }),
              QStringLiteral("No source app found for com.apple.Safari"));
    awaitNetwork(sync.call());
    EXPECT_FALSE(awaitNetwork(idOf.call(QStringLiteral("com.apple.Safari"))).isEmpty());

    // Another application's id with a slash stays one segment of the lookup's path; its
    // registration carries the icon's bytes and the wire name "temp.jpg" twice.
    const QString odd = QStringLiteral("org.example/../../accounts");
    const QByteArray icon("\xff\xd8\xff\xe0 not quite a jpeg \r\n--", 27);
    awaitNetwork(create.call(odd, QStringLiteral("Notes \"Pro\""), icon));
    const auto posts = calls("POST", QStringLiteral("/source_apps"));
    ASSERT_EQ(posts.size(), 1u);
    const QString body = QString::fromStdString(posts[0]["body"].get<std::string>());
    const QStringList fields{QStringLiteral("name=\"app_icon\"\r\n\r\n@temp.jpg\r\n"), QStringLiteral("name=\"name\"\r\n\r\nNotes \"Pro\"\r\n"),
                             QStringLiteral("name=\"platform\"\r\n\r\nmacos\r\n"), QStringLiteral("name=\"platform_id\"\r\n\r\n") + odd,
                             QStringLiteral("name=\"app_icon\"; filename=\"temp.jpg\"\r\nContent-Type: application/octet-stream\r\n")};
    qsizetype at = 0;
    for (const auto& field : fields) {
        SCOPED_TRACE(field.toStdString());
        const qsizetype found = body.indexOf(field, at);
        EXPECT_GE(found, at);
        at = std::max(at, found);
    }
    EXPECT_NE(posts[0]["bearer_user"], nullptr);
    const QString created = awaitNetwork(idOf.call(odd));
    const auto row = awaitNetwork(repository->getSourceAppById(created));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->names.front().name, QStringLiteral("Notes \"Pro\""));
    EXPECT_EQ(row->checksum, QString::number(icon.size()));
    EXPECT_EQ(QFileInfo::exists(sharedIcon), iconFileBefore);
    // The backend finds it under the whole id: the lookup's path held it as one segment.
    const auto known = awaitNetwork(service->getSourceApp(odd));
    ASSERT_TRUE(known);
    EXPECT_EQ(known->uuid, created);

    // Registered once: asking again changes nothing.
    awaitNetwork(create.call(odd, QStringLiteral("Notes"), icon));
    EXPECT_EQ(calls("POST", QStringLiteral("/source_apps")).size(), 1u);
}

TEST(SourceAppsMapperTest, RequiresTheKeysTheRowNeeds) {
    const auto decode = [](json body) { return swagger::SourceAppResponse::fromJson(body); };
    const json whole{{"uuid", "u1"},
                     {"checksum", "c"},
                     {"app_icons", json::array({json{{"size", "64x64"}, {"url", "https://i"}}})},
                     {"names", json::array({json{{"locale", "default"}, {"name", "N"}}})},
                     {"platforms", json::array({json{{"ids", json::array({"a.b"})}, {"platform", "windows"}}})}};
    const SourceApp mapped = SourceAppsMapper::remoteToLocal(decode(whole));
    EXPECT_EQ(mapped, (SourceApp{QStringLiteral("u1"),
                                 {{QStringLiteral("64x64"), QStringLiteral("https://i")}},
                                 {{QStringLiteral("default"), QStringLiteral("N")}},
                                 {{{QStringLiteral("a.b")}, SourceAppPlatformType::windows}},
                                 QStringLiteral("c")}));
    struct Case {
        const char* name;
        std::function<void(json&)> change;
    };
    const std::vector<Case> failing{
        {"no uuid", [](json& j) { j.erase("uuid"); }},
        {"an icon without size", [](json& j) { j["app_icons"][0].erase("size"); }},
        {"a name without locale", [](json& j) { j["names"][0].erase("locale"); }},
        {"a platform without its value", [](json& j) { j["platforms"][0].erase("platform"); }},
        {"an unknown platform", [](json& j) { j["platforms"][0]["platform"] = "beos"; }},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        json changed = whole;
        c.change(changed);
        EXPECT_THROW(SourceAppsMapper::remoteToLocal(decode(changed)), kit::Exception);
    }
    // Missing lists read as empty.
    EXPECT_EQ(SourceAppsMapper::remoteToLocal(decode(json{{"uuid", "u2"}})), (SourceApp{QStringLiteral("u2"), {}, {}, {}, std::nullopt}));
}

class SourceAppsRepositoryTest : public testing::IpcFixture {
protected:
    SourceAppsRepositoryTest() {
        handler_ = serveSourceAppsRepository(*server_, [r = repository_] { return r; });
        window_ = std::make_shared<IpcSourceAppsRepository>(startClient());
    }

    QTemporaryDir dir_;
    ZynDatabase database_{dir_.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseSourceAppsRepository> repository_ = std::make_shared<ZynDatabaseSourceAppsRepository>(&database_);
    std::shared_ptr<void> handler_;
    std::shared_ptr<IpcSourceAppsRepository> window_;
};

TEST_F(SourceAppsRepositoryTest, AWindowWritesAndReadsRowsAndTheCacheKeepsWhatItRead) {
    await(window_->upsertMultiple({app("a", {QStringLiteral("x.one"), QStringLiteral("shared")}), app("b", {QStringLiteral("shared")})}));
    EXPECT_EQ(await(window_->getSourceAppById(QStringLiteral("a"))), app("a", {QStringLiteral("x.one"), QStringLiteral("shared")}));
    EXPECT_EQ(await(window_->getSourceAppById(QStringLiteral("none"))), std::nullopt);
    // An identifier two rows list belongs to the last of them; a part of an id matches nothing.
    EXPECT_EQ(await(window_->getSourceAppByApplicationId(QStringLiteral("shared")))->id, QStringLiteral("b"));
    EXPECT_EQ(await(window_->getSourceAppByApplicationId(QStringLiteral("x.on"))), std::nullopt);

    const auto cache = std::make_shared<SourceAppsCache>();
    GetSourceAppUseCase get(cache, window_);
    EXPECT_EQ(await(get.call(QStringLiteral("a"))).names.front().name, QStringLiteral("A"));
    auto renamed = app("a", {QStringLiteral("x.one")});
    renamed.names.front().name = QStringLiteral("Renamed");
    await(window_->upsert(renamed));
    EXPECT_EQ(await(repository_->getSourceAppById(QStringLiteral("a"))), renamed);
    EXPECT_EQ(await(get.call(QStringLiteral("a"))).names.front().name, QStringLiteral("A"));

    await(window_->deleteSourceApp(QStringLiteral("b")));
    EXPECT_EQ(await(repository_->getSourceAppById(QStringLiteral("b"))), std::nullopt);
    EXPECT_EQ(failureOf<kit::ArgumentError>([&] { await(GetSourceAppUseCase(cache, window_).call(QStringLiteral("b"))); }),
              QStringLiteral("No source app found for b"));
}

}  // namespace
}  // namespace quillane
