// The sidebar's record and sync engine between a window engine and the helper's engine on the
// in-process relay.
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

using Id = SidebarGroupIdentifier;

// The helper's side is a real repository over an in-memory store, served by the handler on the
// fixture's own engine. Tests build the window's side themselves from startClient(), then compare
// what the client reports with what the repository or the preferences hold.
class SidebarIpcTest : public IpcFixture {
protected:
    // An empty result means that nothing was thrown, so comparing it with an expected message
    // fails as it should. Exceptions that do not derive from kit::Exception pass through to the
    // test.
    template <class F>
    QString failure(F call) {
        try {
            call();
        } catch (const kit::Exception& e) {
            return e.message();
        }
        return {};
    }
    std::shared_ptr<SidebarSharedPreferences> preferences = std::make_shared<SidebarSharedPreferences>(
        std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>()), nullptr);
    std::shared_ptr<ZynSidebarRepository> server = std::make_shared<ZynSidebarRepository>(preferences);
    // Declared last because members are built in order: the handler needs the repository, which
    // needs the preferences. Destruction runs backwards, so the handler goes first.
    IpcSidebarRepositoryHandler handler{*server_, server};
};

TEST_F(SidebarIpcTest, AWindowFollowsTheHelpersRecordAndWritesThrough) {
    const SidebarGroups groups{{Id::topItems(), {SidebarItem::page(SidebarPageType::inbox)}}, {Id::more(), {}, false}};
    server->setSidebarGroups(groups);
    server->setSequenceId(4);
    IpcSidebarRepository client(startClient());
    // Unknown until this proxy writes it.
    EXPECT_EQ(failure([&] { client.sequenceId(); }), "The sidebar's sequence id is not known in this engine");
    EXPECT_EQ(failure([&] { client.sidebarGroups(); }), "The sidebar's groups have not arrived yet");
    await(client.initialize());
    EXPECT_EQ(client.sidebarGroups(), groups);
    EXPECT_TRUE(client.visible());

    // The client reads its own write back before pump() runs; the helper's record is checked only
    // after the message has been delivered.
    client.setVisible(false);
    EXPECT_FALSE(client.visible());
    client.setSidebarItemCollapsed(SidebarItem::document("L1"), true);
    // Replaces the 4 set on the helper's side, and from here the client knows the id.
    client.setSequenceId(9);
    pump();
    EXPECT_FALSE(server->visible());
    EXPECT_EQ(server->sequenceId(), 9);
    EXPECT_EQ(preferences->state().collapsedSidebarItems, std::vector<SidebarItem>{SidebarItem::document("L1")});

    // Another writer's change reaches the copy through the stream.
    server->setSidebarGroups({});
    pump();
    EXPECT_TRUE(client.sidebarGroups().empty());

    // The client knows its id is 0 once clear() ends, without another read from the helper.
    await(client.clear());
    EXPECT_EQ(client.sequenceId(), 0);
    pump();
    EXPECT_EQ(server->sequenceId(), 0);
}

TEST_F(SidebarIpcTest, CallsThatDoNotReadChangeNothing) {
    // A bare channel can send arguments that the typed client has no way to build.
    ClientMethodChannel raw(startClient(), kSidebarRepositoryChannel);
    const kit::Json folder = kit::Json::array({kit::Json{{"runtimeType", "folder"}}, true});
    EXPECT_TRUE(failure([&] { await(raw.invokeMethod("setSidebarItemCollapsed", jsonToIpcValue(folder))); }).contains("Invalid union type \"folder\"!"));
    EXPECT_TRUE(failure([&] { await(raw.invokeMethod("dropSidebar")); }).contains("Cannot handle method call!"));
    EXPECT_TRUE(preferences->state().collapsedSidebarItems.empty());
    // The same call with a readable item goes through, which shows that the refusal above came
    // from the item's kind and not from the form of the arguments.
    const kit::Json document = kit::Json::array({kit::Json{{"id", "L1"}, {"runtimeType", "document"}}, true});
    await(raw.invokeMethod("setSidebarItemCollapsed", jsonToIpcValue(document)));
    EXPECT_EQ(preferences->state().collapsedSidebarItems, std::vector<SidebarItem>{SidebarItem::document("L1")});
    std::vector<std::exception_ptr> errors;
    // A refused stream does not throw from listen(): the failure reaches the error callback once
    // pump() has run, so it is collected here and rethrown below to read its message.
    const auto subscription = raw.receiveBroadcastStream("watchEverything").listen([](const IpcValue&) {}, [&](std::exception_ptr e) {
        errors.push_back(e);
    });
    pump();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(failure([&] { std::rethrow_exception(errors.front()); }).contains("Cannot register event sink handler!"));
}

}  // namespace
}  // namespace quillane::testing
