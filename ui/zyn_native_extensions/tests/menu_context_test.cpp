/*
 * Plays the native end of the menu channel and checks both directions of its traffic: what the UI
 * sends to register, show and dispose of menus, and what it answers when the native side reports
 * an action, a show or a hide. Handlers given to serve() answer the outgoing calls, callsOf()
 * reads those calls back, and callUi() sends the incoming ones. Three numbers tie the traffic
 * together: the handle that registerMenu returns, the uniqueId of a menu element, and the
 * configurationId the native side puts in a touch request. The platform menu test builds its own
 * engine for each row, because its outcome rests on the answer to newContext.
 */
#include "ui/zyn_native_extensions/menu_context.h"
#include "ui/zyn_native_extensions/context_menu_widget.h"
#include "ui/zyn_native_extensions/image_data.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/async/detached.h"
#include "kit/codec/map_member.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

// The value under a text key of a map, Null when there is none.
const Value& memberOrNull(const Value& v, const char* k) {
    // Static, because the function returns a reference and a local Null would be gone by then. An
    // absent key and a key holding Null look the same to the caller.
    static const Value none;
    const Value* found = panecraft::map_member(v, k);
    return found ? *found : none;
}

// Gives each test a fresh engine with one MenuContext on it. The context is held as a plain
// pointer and not deleted here; ran_ collects the titles of the actions that ran, in order.
class MenuContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Handles count up from 1, so handles_ is both the number of registrations and the last
        // handle given out. The tests compare it with the menuHandle and disposeMenu values.
        native_.serve(kMenuManagerChannel, {{"registerMenu", [this](const MethodCall&) { return Value(++handles_); }},
                                            {"showContextMenu", [](const MethodCall&) { return Value(ValueMap{{"itemSelected", true}}); }}});
        // Making the context sends newContext, which has no handler here; the context is still
        // made and uses the native menus.
        context_ = run(MenuContext::instance(native_.engine()));
    }
    // The title doubles as the entry written to ran_. The callback copies the name but points to
    // the fixture, so it may run after this returns, though not after the fixture is gone.
    std::shared_ptr<MenuAction> action(std::string name) {
        return std::make_shared<MenuAction>(ids(), [this, name] { ran_.push_back(name); }, QString::fromStdString(name));
    }
    MenuIds& ids() { return MenuIds::of(native_.engine()); }
    // Acts as the native side calling into the UI; the result is the reply the native side would
    // get.
    Value call(const char* method, Value argument) { return native_.callUi(kMenuManagerChannel, method, std::move(argument)); }

    NativeSide native_;
    MenuContext* context_ = nullptr;
    std::int64_t handles_ = 0;
    std::vector<std::string> ran_;
};

// SetUp has already asked for the instance once, so two requests must give the same pointer and a
// single newContext call.
TEST_F(MenuContextTest, TheContextIsMadeOnceWithTheEngineHandle) {
    EXPECT_EQ(run(MenuContext::instance(native_.engine())), context_);
    const auto made = native_.callsOf(kMenuManagerChannel, "newContext");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].arguments, Value(ValueMap{{"engineHandle", 7}}));
}

// The action and the separator are compared as whole maps, so an extra or a missing key fails the
// test; the submenu and the second action are checked only in the members that differ.
TEST_F(MenuContextTest, MenusSerialiseEveryElementKind) {
    auto open = action("open");
    auto separator = std::make_shared<MenuSeparator>(ids());
    auto empty = std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{}, QStringLiteral("More"));
    auto trash = std::make_shared<MenuAction>(ids(), [] {}, QStringLiteral("Delete"), MenuImage::system("trash"),
                                              MenuActivator{"X", true, false, true, false}, MenuActionAttributes{false, true});
    auto menu = std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{open, separator, empty, trash});
    run(context_->registerMenu(menu, {}));
    const auto registered = native_.callsOf(kMenuManagerChannel, "registerMenu");
    ASSERT_EQ(registered.size(), 1u);
    const Value& root = registered[0].arguments;
    EXPECT_EQ(memberOrNull(root, "type"), Value("menu"));
    const Value::List& children = *memberOrNull(memberOrNull(root, "content"), "children").as_list();
    // Stops the test here on a wrong count, since the lines below index up to children[3].
    ASSERT_EQ(children.size(), 4u);
    // Unset members are sent as keys with a Null value and not left out: subtitle, image and
    // activator are all present.
    EXPECT_EQ(children[0], Value(ValueMap{{"type", "action"},
                                          {"content", ValueMap{{"uniqueId", open->uniqueId()},
                                                               {"title", "open"},
                                                               {"subtitle", Value()},
                                                               {"image", Value()},
                                                               {"attributes", ValueMap{{"disabled", false}, {"destructive", false}}},
                                                               {"state", "none"},
                                                               {"activator", Value()}}}}));
    // A separator carries no uniqueId, though it is built with the same id source as the other
    // elements.
    EXPECT_EQ(children[1], Value(ValueMap{{"type", "separator"}, {"content", ValueMap{{"title", Value()}}}}));
    // A submenu without entries sends an empty list; Null would not compare equal to it.
    EXPECT_EQ(memberOrNull(memberOrNull(children[2], "content"), "children"), Value(Value::List{}));
    EXPECT_EQ(memberOrNull(memberOrNull(children[3], "content"), "image"), Value(ValueMap{{"type", "system"}, {"name", "trash"}}));
    // Of the four flags given to the activator, the two true ones must arrive as meta and control,
    // the two false ones as alt and shift.
    EXPECT_EQ(memberOrNull(memberOrNull(children[3], "content"), "activator"),
              Value(ValueMap{{"trigger", "X"}, {"alt", false}, {"meta", true}, {"shift", false}, {"control", true}}));
    // Ids grow in the order of creation, and open was made before trash.
    EXPECT_LT(open->uniqueId(), trash->uniqueId());
}

TEST_F(MenuContextTest, ActionsRunByIdWhileTheirMenuIsRegistered) {
    auto first = action("first");
    auto inner = action("inner");
    auto sub = std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{inner}, QStringLiteral("Sub"));
    auto separator = std::make_shared<MenuSeparator>(ids());
    auto handle = run(context_->registerMenu(std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{first, sub, separator}), {}));
    // Five ids are sent but only two belong to actions. The submenu, the separator and the unknown
    // 99999 get the same Null reply and run nothing, so ran_ holds inner, then first, in the order
    // of the calls and not of the menu.
    for (std::int64_t id : {inner->uniqueId(), sub->uniqueId(), separator->uniqueId(), std::int64_t(99999), first->uniqueId()})
        EXPECT_EQ(call("onAction", Value(id)), Value());
    EXPECT_EQ(ran_, (std::vector<std::string>{"inner", "first"}));

    handle->dispose();
    // A second dispose must do nothing: the count below allows one disposeMenu message.
    handle->dispose();
    call("onAction", Value(first->uniqueId()));
    EXPECT_EQ(ran_.size(), 2u) << "a disposed menu's actions are gone";
    // The test has no task to wait on for the disposal, so it lets the channel settle before
    // counting messages. The handle's number can still be read after dispose.
    NativeSide::settle();
    const auto disposed = native_.callsOf(kMenuManagerChannel, "disposeMenu");
    ASSERT_EQ(disposed.size(), 1u);
    EXPECT_EQ(disposed[0].arguments, Value(handle->handle()));
    EXPECT_EQ(context_->liveHandles(), 0u);
}

TEST_F(MenuContextTest, NativeCallbacksAnswerTheirNeutralValues) {
    std::vector<QString> reported;
    // Collects errors that the context reports instead of passing on. The hook writes to reported,
    // which is declared first and so outlives it.
    kit::ErrorHookScope hook([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    // Nothing was registered under 3, so the reply is an empty element list and not Null.
    EXPECT_EQ(call("getDeferredMenu", Value(3)), Value(ValueMap{{"elements", Value(Value::List{})}}));
    EXPECT_EQ(call("getConfigurationForLocation", ValueMap{{"location", ValueMap{{"x", 1.0}, {"y", 2.0}}}, {"configurationId", 4}}),
              Value(ValueMap{{"configuration", Value()}}));
    // A well-formed request that finds nothing is an ordinary outcome, not an error.
    EXPECT_TRUE(reported.empty());
    // An integer where a double belongs: reported, and the fallback answered.
    EXPECT_EQ(call("getConfigurationForLocation", ValueMap{{"location", ValueMap{{"x", 1}, {"y", 2.0}}}, {"configurationId", 4}}),
              Value(ValueMap{{"configuration", Value()}}));
    EXPECT_EQ(call("onAction", Value("not an id")), Value());
    // One report for the integer x and one for the text id; both calls were still answered.
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(call("onHideMenu", ValueMap{{"menuConfigurationId", 5}, {"itemSelected", false}}), Value());
    EXPECT_EQ(call("sendWritingToolsReplacement", ValueMap{{"text", "new"}}), Value());
    EXPECT_EQ(call("unknown", Value()), Value());

    MenuContextDelegate delegate;
    // The context is handed a pointer to a local, which is why it is set back to null before the
    // test body ends.
    context_->setDelegate(&delegate);
    // Callbacks are refused for an id until openLists has been called for it.
    EXPECT_FALSE(delegate.registerOnShowCallback(5, [] {}));
    delegate.openLists(5);
    std::vector<std::string> seen;
    EXPECT_TRUE(delegate.registerOnShowCallback(5, [&] { seen.push_back("show"); }));
    EXPECT_TRUE(delegate.registerOnHideCallback(5, [&](MenuResult) { seen.push_back("hide"); }));
    EXPECT_TRUE(delegate.registerPreviewActionCallback(5, [&] { seen.push_back("preview"); }));
    // Seven calls leave four entries. The repeated show adds nothing, both previews count, and the
    // first hide closes the lists for 5, so the second hide and the last preview reach no
    // callback.
    call("onShowMenu", Value(5));
    call("onShowMenu", Value(5));
    call("onPreviewAction", Value(5));
    call("onPreviewAction", Value(5));
    call("onHideMenu", ValueMap{{"menuConfigurationId", 5}, {"itemSelected", true}});
    call("onHideMenu", ValueMap{{"menuConfigurationId", 5}, {"itemSelected", true}});
    call("onPreviewAction", Value(5));
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "preview", "preview", "hide"}));
    context_->setDelegate(nullptr);

    QString replaced;
    // The same call was answered without a handler above; once one is set it receives the text
    // member.
    context_->setWritingToolsReplacement([&](QString text) { replaced = text; });
    call("sendWritingToolsReplacement", ValueMap{{"text", "better"}});
    EXPECT_EQ(replaced, QStringLiteral("better"));
}

TEST_F(MenuContextTest, ShowingSendsTheHandleAndLocationAndChecksTheReply) {
    auto handle = run(context_->registerMenu(std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{action("a")}), {}));
    run(context_->showContextMenu({handle, QPointF(10, 20), WritingToolsConfiguration{QRectF(1, 2, 3, 4), "sel"}, {}}));
    const auto shown = native_.callsOf(kMenuManagerChannel, "showContextMenu");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arguments, Value(ValueMap{{"menuHandle", handle->handle()},
                                                 {"location", ValueMap{{"x", 10.0}, {"y", 20.0}}},
                                                 {"writingToolsConfiguration",
                                                  ValueMap{{"rect", ValueMap{{"x", 1.0}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}}}, {"text", "sel"}}}}));
    // Serving the method again replaces the fixture's handler. The reply now holds the integer 1
    // where a bool belongs, which must be refused and not read as true.
    native_.serve(kMenuManagerChannel, {{"showContextMenu", [](const MethodCall&) { return Value(ValueMap{{"itemSelected", 1}}); }}});
    EXPECT_THROW(run(context_->showContextMenu({handle, QPointF(), std::nullopt, {}})), kit::FormatException);
    const auto second = native_.callsOf(kMenuManagerChannel, "showContextMenu");
    // The refused show counts too, because the reply is checked only after the request went out.
    ASSERT_EQ(second.size(), 2u);
    // Looks the key up directly, since memberOrNull could not tell a missing key from one with a
    // Null value.
    EXPECT_EQ(second[1].arguments.as_map()->find_key("writingToolsConfiguration"), nullptr) << "the key only with a configuration";
}

// The native side's touch menu request at a position is answered by the innermost view with a
// context menu that gives a configuration there: a row whose provider has no menu passes it on to
// the list around it; a view with only a desktop menu, or none, answers null.
TEST_F(MenuContextTest, TouchMenuRequestsAreAnsweredByTheInnermostRegionThatGivesAConfiguration) {
    QWidget window;
    // Placed away from the screen's corner, so a mix-up of window and screen coordinates would
    // show.
    window.setGeometry(40, 30, 400, 200);
    std::vector<std::string> asked, heard;
    // Made once outside the provider, so the test knows the uniqueId to send with onAction later.
    const auto newList = action("New list");
    auto* container = new QWidget;
    auto* list = new ContextMenuWidget(
        native_.engine(), container,
        [this, newList, &asked, &heard](std::shared_ptr<MenuRequest> request) -> QCoro::Task<std::shared_ptr<const Menu>> {
            asked.push_back("list");
            // The listeners are added before the menu is returned, so they are in place when the
            // native side reports the show.
            request->onShowMenu.addListener([&heard] { heard.push_back("shown"); });
            request->onHideMenu.addListener([&heard] { heard.push_back("hidden"); });
            request->onPreviewAction.addListener([&heard] { heard.push_back("preview"); });
            co_return std::make_shared<Menu>(ids(), std::vector<MenuElementPtr>{newList});
        },
        {}, {}, &window);
    list->setGeometry(0, 0, 200, 200);
    // The 100 wide preview differs from the 200 wide list, so the two pictures in the answer can
    // be told apart.
    list->touchMenu().setPreviewBuilder([](QWidget& host) { return TouchMenuDetector::pictureOf(host, QRect(0, 0, 100, 50)); });
    auto* row = new ContextMenuWidget(
        native_.engine(), new QLabel(QStringLiteral("Buy milk")),
        [&asked](std::shared_ptr<MenuRequest>) -> QCoro::Task<std::shared_ptr<const Menu>> {
            asked.push_back("row");
            // No menu from the row's provider, which hands the request to the list around it.
            co_return std::shared_ptr<const Menu>();
        },
        {}, {}, container);
    row->setGeometry(10, 10, 100, 50);
    auto* desktopOnly = new QWidget(&window);
    desktopOnly->setGeometry(250, 0, 100, 100);
    MenuContextDelegate::of(native_.engine()).addRegion(desktopOnly, {}, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Takes a point in the widget's own coordinates and sends it as a screen position. The id is
    // the one later show, preview and hide calls must repeat.
    const auto ask = [&](QWidget* over, QPoint at, std::int64_t id) {
        const QPointF global = over->mapToGlobal(QPointF(at));
        return call("getConfigurationForLocation", ValueMap{{"location", positionValue(global)}, {"configurationId", id}});
    };
    const Value none(ValueMap{{"configuration", Value()}});
    EXPECT_EQ(ask(desktopOnly, {50, 50}, 1), none);
    EXPECT_EQ(ask(&window, {300, 150}, 2), none) << "empty space";
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(native_.callsOf(kMenuManagerChannel, "registerMenu").empty());

    const Value answer = ask(row, {20, 20}, 9);
    EXPECT_EQ(asked, (std::vector<std::string>{"row", "list"}));
    const Value& configuration = memberOrNull(answer, "configuration");
    ASSERT_NE(configuration.as_map(), nullptr) << "the list around the row gives its menu";
    EXPECT_EQ(memberOrNull(configuration, "configurationId"), Value(9));
    EXPECT_EQ(memberOrNull(configuration, "previewSize"), Value());
    const Value& lift = memberOrNull(configuration, "liftImage");
    // The picture is of the whole list, not of the row under the finger, and its rect starts at
    // 0,0 and so is not in screen coordinates.
    EXPECT_EQ(memberOrNull(lift, "rect"), rectValue(QRectF(0, 0, 200, 200)));
    EXPECT_EQ(memberOrNull(memberOrNull(lift, "imageData"), "width"), Value(200));
    EXPECT_EQ(memberOrNull(memberOrNull(configuration, "previewImage"), "width"), Value(100));
    const auto registered = native_.callsOf(kMenuManagerChannel, "registerMenu");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(memberOrNull(configuration, "menuHandle"), Value(handles_));
    const Value& entries = memberOrNull(memberOrNull(registered[0].arguments, "content"), "children");
    ASSERT_EQ(entries.as_list()->size(), 1u);
    EXPECT_EQ(memberOrNull(memberOrNull(entries.as_list()->at(0), "content"), "title"), Value("New list"));
    EXPECT_EQ(context_->liveHandles(), 1u);

    call("onShowMenu", Value(9));
    call("onPreviewAction", Value(9));
    // Actions are found by their own id; the configuration id 9 plays no part here.
    call("onAction", Value(newList->uniqueId()));
    EXPECT_EQ(ran_, (std::vector<std::string>{"New list"}));
    call("onHideMenu", ValueMap{{"menuConfigurationId", 9}, {"itemSelected", false}});
    // The repeated hide finds nothing left under 9: one "hidden" is heard and one disposeMenu is
    // sent.
    call("onHideMenu", ValueMap{{"menuConfigurationId", 9}, {"itemSelected", false}});
    EXPECT_EQ(heard, (std::vector<std::string>{"shown", "preview", "hidden"}));
    NativeSide::settle();
    EXPECT_EQ(context_->liveHandles(), 0u) << "the hide disposes the menu";
    const auto disposed = native_.callsOf(kMenuManagerChannel, "disposeMenu");
    ASSERT_EQ(disposed.size(), 1u);
    EXPECT_EQ(disposed[0].arguments, Value(handles_));

    // A region that fails: reported, answered null, and no lists are left under the id.
    std::vector<QString> reported;
    kit::ErrorHookScope hook([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    auto* failing = new QWidget(&window);
    failing->setGeometry(250, 100, 100, 100);
    // Added after the window was shown, so it has to be shown by itself. It covers the spot that
    // counted as empty space above.
    failing->show();
    MenuContextDelegate& delegate = MenuContextDelegate::of(native_.engine());
    delegate.addRegion(failing, {}, [](MobileMenuConfigurationRequest) -> QCoro::Task<std::optional<MobileMenuConfiguration>> {
        throw std::runtime_error("no pictures");
        // Never reached, but it makes the lambda a coroutine, so the exception ends up in the task
        // and is not thrown by the call itself.
        co_return std::nullopt;
    });
    EXPECT_EQ(ask(failing, {50, 50}, 11), none);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_FALSE(delegate.registerOnShowCallback(11, [] {}));

    // The touch menu's icons: 24 points in the text colour, destructive ones in red, at the view's ratio.
    const MenuSerializationOptions light = TouchMenuDetector::serializationOptions(false, 2.0);
    // The first argument selects the dark colours, the second comes back as devicePixelRatio.
    const MenuSerializationOptions dark = TouchMenuDetector::serializationOptions(true, 1.0);
    EXPECT_EQ(light.iconTheme.size, 24.0);
    EXPECT_EQ(light.iconTheme.color.rgba(), 0xFF090909u);
    EXPECT_EQ(light.destructiveIconTheme.color.rgba(), 0xFFFF3B2Fu);
    EXPECT_EQ(dark.iconTheme.color.rgba(), 0xFFF0F0F0u);
    EXPECT_EQ(dark.destructiveIconTheme.color.rgba(), 0xFFFF453Au);
    EXPECT_EQ(light.devicePixelRatio, 2.0);
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

// Where the platform shows no menus of its own (the "newContext" answer says so), a show
// presents the request's drawn fallback; a missing or null answer counts as platform menus.
TEST(MenuContextPlatformMenus, TheNewContextAnswerPicksNativeOrDrawn) {
    // drawn is the expected outcome. The variable outranks the request's preference: "platform"
    // cancels it and "drawn" overrides a true answer, but "platform" cannot bring back menus the
    // answer said are missing.
    struct Case {
        const char* name;
        Value answer;
        bool prefersDrawn;
        const char* variable;  // QUILLANE_CONTEXT_MENUS, none: unset
        bool drawn;
    };
    const Value platform(ValueMap{{"platformMenus", true}});
    const Case cases[] = {
        {"no answer", Value(), false, nullptr, false},
        {"null", Value(ValueMap{{"platformMenus", Value()}}), false, nullptr, false},
        {"true", platform, false, nullptr, false},
        {"false", Value(ValueMap{{"platformMenus", false}}), false, nullptr, true},
        {"true, the request prefers the drawn menu", platform, true, nullptr, true},
        {"true, preferred, but the platform's asked for", platform, true, "platform", false},
        {"false, the platform's asked for: none to show", Value(ValueMap{{"platformMenus", false}}), false, "platform", true},
        {"true, the drawn asked for", platform, false, "drawn", true},
    };
    for (const auto& c : cases) {
        // Cleared for rows without a value, so neither the row before nor the surrounding
        // environment decides the outcome.
        if (c.variable) qputenv("QUILLANE_CONTEXT_MENUS", c.variable);
        else qunsetenv("QUILLANE_CONTEXT_MENUS");
        // A new engine for each row, because a context is made once per engine and would keep the
        // first row's answer.
        NativeSide native;
        const Value answer = c.answer;
        native.serve(kMenuManagerChannel, {{"newContext", [answer](const MethodCall&) { return answer; }},
                                           {"registerMenu", [](const MethodCall&) { return Value(1); }},
                                           {"showContextMenu", [](const MethodCall&) { return Value(ValueMap{{"itemSelected", false}}); }}});
        MenuContext* context = run(MenuContext::instance(native.engine()));
        // The request's preference does not change the context. In the row where only the request
        // prefers the drawn menu, platformMenus() stays true although the drawn one is presented.
        EXPECT_EQ(context->platformMenus(), !c.drawn || c.prefersDrawn) << c.name;
        auto menu = std::make_shared<Menu>(MenuIds::of(native.engine()), std::vector<MenuElementPtr>{});
        auto handle = run(context->registerMenu(menu, {}));
        int presented = 0;
        DesktopContextMenuRequest request{handle, QPointF(5, 6), std::nullopt, [&presented]() -> QCoro::Task<MenuResult> {
                                              ++presented;
                                              co_return MenuResult{};
                                          },
                                          c.prefersDrawn};
        run(context->showContextMenu(std::move(request)));
        // Exactly one way is taken: either the fallback runs once and no showContextMenu is sent,
        // or the reverse.
        EXPECT_EQ(presented, c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(native.callsOf(kMenuManagerChannel, "showContextMenu").size(), c.drawn ? 0u : 1u) << c.name;
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run after this one.
    qunsetenv("QUILLANE_CONTEXT_MENUS");
}

}  // namespace
}  // namespace zyn
