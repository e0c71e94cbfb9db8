// The source-app part values, what the quick-command window reads of a source app, and the
// task-side watches of the repository through a window's proxy over a real database file.
#include "ui/quillane/business_logic/source_apps/source_app_lookup.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unordered_set>

namespace quillane {
namespace {

SourceApp app(const char* id, std::vector<SourceAppName> names, std::vector<SourceAppIcon> icons, std::optional<QString> checksum = {}) {
    return SourceApp{QString::fromLatin1(id), std::move(icons), std::move(names),
                     {{{QStringLiteral("com.example.") + QString::fromLatin1(id)}, SourceAppPlatformType::macos}}, std::move(checksum)};
}

TEST(SourceAppValuesTest, PartsCompareHashPrintAndReadBackByValue) {
    const SourceAppIcon icon{QStringLiteral("64x64"), QStringLiteral("https://i.test/a.png")};
    const SourceAppName name{QStringLiteral("default"), QStringLiteral("Mail")};
    const SourceAppPlatform platform{{QStringLiteral("com.apple.mail"), QStringLiteral("mail")}, SourceAppPlatformType::windows};
    EXPECT_EQ(icon.toString(), QStringLiteral("SourceAppIcon(size: 64x64, url: https://i.test/a.png)"));
    EXPECT_EQ(name.toString(), QStringLiteral("SourceAppName(locale: default, name: Mail)"));
    EXPECT_EQ(platform.toString(), QStringLiteral("SourceAppPlatform(ids: [com.apple.mail, mail], platform: windows)"));

    EXPECT_EQ(kit::dumpJsonText(icon.toJson()), QStringLiteral(R"({"size":"64x64","url":"https://i.test/a.png"})"));
    EXPECT_EQ(kit::dumpJsonText(platform.toJson()), QStringLiteral(R"({"ids":["com.apple.mail","mail"],"platform":"windows"})"));
    EXPECT_EQ(SourceAppIcon::fromJson(icon.toJson()), icon);
    EXPECT_EQ(SourceAppName::fromJson(name.toJson()), name);
    EXPECT_EQ(SourceAppPlatform::fromJson(platform.toJson()), platform);
    for (const char* bad : {R"({"ids":["a"],"platform":"linux"})", R"({"ids":[1],"platform":"ios"})", R"({"platform":"ios"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SourceAppPlatform::fromJson(kit::parseJson(QString::fromLatin1(bad))), kit::StateError);
    }

    // Equal values hash alike; the lists compare element by element and in order; two parts
    // with the same texts in their fields are different types and hash apart.
    const SourceAppPlatform same{{QStringLiteral("com.apple.mail"), QStringLiteral("mail")}, SourceAppPlatformType::windows};
    const SourceAppPlatform reordered{{QStringLiteral("mail"), QStringLiteral("com.apple.mail")}, SourceAppPlatformType::windows};
    EXPECT_EQ(platform, same);
    EXPECT_EQ(platform.hashCode(), same.hashCode());
    EXPECT_NE(platform, reordered);
    EXPECT_NE(platform.hashCode(), reordered.hashCode());
    const SourceAppIcon iconLikeName{QStringLiteral("default"), QStringLiteral("Mail")};
    EXPECT_NE(iconLikeName.hashCode(), name.hashCode());
    EXPECT_NE(icon.hashCode(), (SourceAppIcon{QStringLiteral("64x64"), QStringLiteral("https://i.test/b.png")}).hashCode());
}

TEST(SourceAppValuesTest, TheShownNameAndIconAreTheExactDefaultAndMediumEntries) {
    const SourceAppName fr{QStringLiteral("fr"), QStringLiteral("Courrier")};
    const SourceAppName defaultName{QStringLiteral("default"), QStringLiteral("Mail")};
    const SourceAppName secondDefault{QStringLiteral("default"), QStringLiteral("Second")};
    const SourceAppName almost{QStringLiteral("Default"), QStringLiteral("Cased")};
    const SourceAppIcon small{QStringLiteral("32x32"), QStringLiteral("https://i.test/32")};
    const SourceAppIcon medium{QStringLiteral("64x64"), QStringLiteral("https://i.test/64")};
    const SourceAppIcon secondMedium{QStringLiteral("64x64"), QStringLiteral("https://i.test/64b")};
    const SourceAppIcon padded{QStringLiteral("64x64 "), QStringLiteral("https://i.test/pad")};
    struct Case {
        const char* name;
        SourceApp app;
        std::optional<QString> localizedName;
        std::optional<QString> mediumIconUrl;
    };
    const std::vector<Case> cases{
        {"first default entry, first medium icon", app("a", {fr, defaultName, secondDefault}, {small, medium, secondMedium}),
         QStringLiteral("Mail"), QStringLiteral("https://i.test/64")},
        {"neither", app("b", {fr, almost}, {small, padded}), std::nullopt, std::nullopt},
        {"empty lists", app("c", {}, {}), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SourceAppExtensions(c.app).localizedName(), c.localizedName);
        EXPECT_EQ(SourceAppExtensions(c.app).mediumIconUrl(), c.mediumIconUrl);
    }
}

class SourceAppTaskWatchTest : public testing::IpcFixture {
protected:
    SourceAppTaskWatchTest() {
        handler_ = serveSourceAppsRepository(*server_, [r = repository_] { return r; });
        window_ = std::make_shared<IpcSourceAppsRepository>(startClient());
    }

    void putTask(const char* id, std::optional<const char*> sourceAppId) {
        database_.sql().write(QStringLiteral("INSERT OR REPLACE INTO tasks (id, author_id, title, inception_at, updated_at, "
                                             "external_source_source_app_id) VALUES (?1, 'u1', 'T', 'x', 'x', ?2)"),
                              {QString::fromLatin1(id), sourceAppId ? kit::SqlValue(QString::fromLatin1(*sourceAppId)) : kit::SqlValue()},
                              {kit::TableUpdate{QStringLiteral("tasks")}});
    }

    QTemporaryDir dir_;
    ZynDatabase database_{dir_.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseSourceAppsRepository> repository_ = std::make_shared<ZynDatabaseSourceAppsRepository>(&database_);
    std::shared_ptr<void> handler_;
    std::shared_ptr<IpcSourceAppsRepository> window_;
};

TEST_F(SourceAppTaskWatchTest, AWindowFollowsTheSourceAppsOfTasksAsEitherTableChanges) {
    const SourceAppName mail{QStringLiteral("default"), QStringLiteral("Mail")};
    const auto stored = app("mail", {mail}, {}, QStringLiteral("sum"));
    auto withoutChecksum = stored;
    withoutChecksum.checksum.reset();
    await(window_->upsertMultiple({stored, app("notes", {}, {})}));
    putTask("t1", "mail");
    putTask("t2", std::nullopt);
    putTask("t3", "notes");

    std::vector<std::optional<SourceApp>> ofT1;
    std::vector<BulkSourceAppData> ofAll;
    auto one = window_->watchSourceAppByTaskId(QStringLiteral("t1")).listen([&](const std::optional<SourceApp>& a) { ofT1.push_back(a); });
    auto all = window_->watchSourceAppsByTaskIds({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"), QStringLiteral("t9")})
                   .listen([&](const BulkSourceAppData& apps) { ofAll.push_back(apps); });
    pump();
    ASSERT_FALSE(ofT1.empty());
    EXPECT_EQ(ofT1.back(), withoutChecksum);
    ASSERT_FALSE(ofAll.empty());
    // A task without a source app and a task that does not exist have no entry.
    EXPECT_EQ(ofAll.back().dataByTaskId,
              (std::map<QString, SourceApp>{{QStringLiteral("t1"), withoutChecksum}, {QStringLiteral("t3"), app("notes", {}, {})}}));

    // A change of the source app reaches both; clearing the task's external source gives none.
    auto renamed = stored;
    renamed.names = {{QStringLiteral("default"), QStringLiteral("Mail 2")}};
    await(window_->upsert(renamed));
    pump();
    ASSERT_TRUE(ofT1.back().has_value());
    EXPECT_EQ(SourceAppExtensions(*ofT1.back()).localizedName(), QStringLiteral("Mail 2"));
    putTask("t1", std::nullopt);
    pump();
    EXPECT_EQ(ofT1.back(), std::nullopt);
    EXPECT_EQ(ofAll.back().dataByTaskId.size(), 1u);
    EXPECT_TRUE(ofAll.back().dataByTaskId.contains(QStringLiteral("t3")));

    // A task whose source app is not stored has none.
    putTask("t1", "unknown");
    pump();
    EXPECT_EQ(ofT1.back(), std::nullopt);
}

TEST_F(SourceAppTaskWatchTest, TheApplicationInFrontFindsTheLastListingRowOrNone) {
    GetSourceAppForApplicationIdUseCase find(window_);
    EXPECT_EQ(await(find.call(QStringLiteral("com.example.a"))), std::nullopt);  // empty table
    auto first = app("a", {}, {});
    auto second = app("b", {}, {});
    second.platforms.push_back({{QStringLiteral("com.example.a")}, SourceAppPlatformType::ios});
    await(window_->upsertMultiple({first, second}));
    EXPECT_EQ(await(find.call(QStringLiteral("com.example.a"))), second);
    EXPECT_EQ(await(find.call(QStringLiteral("com.example.b"))), second);
    EXPECT_EQ(await(find.call(QStringLiteral("com.example"))), std::nullopt);
}

TEST_F(SourceAppTaskWatchTest, TheTaskWatchWithoutATextIdFailsOtherMethodsAreRefusedAndOtherStreamsStaySilent) {
    ClientMethodChannel raw(startClient(), kSourceAppsRepositoryChannel);
    std::vector<IpcValue> events;
    std::vector<std::exception_ptr> errors;
    auto bad = raw.receiveBroadcastStream(QStringLiteral("watchSourceAppByTaskId"), IpcValue(std::int64_t(7)))
                   .listen([&](const IpcValue& value) { events.push_back(value); }, [&](std::exception_ptr e) { errors.push_back(e); });
    auto other = raw.receiveBroadcastStream(QStringLiteral("watchEverything"))
                     .listen([&](const IpcValue& value) { events.push_back(value); }, [&](std::exception_ptr e) { errors.push_back(e); });
    EXPECT_TRUE(await(raw.invokeMethod(QStringLiteral("dropEverything"))).is_null());
    await(window_->upsert(app("a", {}, {})));
    pump();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST(SourceAppIconTest, TheIconComesFromTheImageCacheAndStaysThereWhenTheServerIsGone) {
    devserver::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const auto list = server.request("GET", QStringLiteral("/predefined-images"), server.clientHeaders()).json();
    ASSERT_TRUE(list.is_array() && !list.empty());
    const auto url = QString::fromStdString(list[0]["url"].get<std::string>());
    const QByteArray expected = server.request("GET", QUrl(url).path()).body;
    ASSERT_FALSE(expected.isEmpty());

    QTemporaryDir dir;
    zyn::ImageCacheConfig config;
    config.folder = dir.filePath(QStringLiteral("images"));
    GetSourceAppIconFromUrlUseCase icon(std::make_shared<zyn::ImageCacheService>(config));
    EXPECT_EQ(kit::testing::awaitNetwork(icon.call(url)), expected);
    server.stop();
    EXPECT_EQ(kit::testing::awaitNetwork(icon.call(url)), expected);
}

}  // namespace
}  // namespace quillane
