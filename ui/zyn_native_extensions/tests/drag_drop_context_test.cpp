/*
 * Runs the drag and drop contexts against a scripted native side and checks both directions of the
 * traffic: the requests they send out and the answers they give to native calls. The drag tests
 * share a fixture that serves the provider and drag channels, start a session and then play native
 * events into the context. The drop test sends events of session 9 to a delegate that stops at a
 * gate, which makes the order of the updates visible. Effects of calls that are not awaited are
 * checked after NativeSide::settle().
 */
#include "ui/zyn_native_extensions/drag_context.h"
#include "ui/zyn_native_extensions/drop_context.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

Value position(double x, double y) { return ValueMap{{"x", x}, {"y", y}}; }

// The picture has one pixel per unit of the rectangle, so at ratio 1.0 the point (x, y) inside
// rect is pixel (x - left, y - top). The pixel checks on the combined image count on this.
TargetedImageData square(QColor colour, QRectF rect) {
    QImage image(int(rect.width()), int(rect.height()), QImage::Format_RGBA8888);
    image.fill(colour);
    return TargetedImageData{ImageData{image, 1.0}, rect};
}

class DragContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ids count up from 1 in each test, so the first item() holds provider 1 and the second
        // holds provider 2.
        native_.serve(kDataProviderManagerChannel, {{"registerDataProvider", [this](const MethodCall&) { return Value(++providers_); }}});
        // needsCombined_ is read when the question arrives, so a test can still change the answer
        // after SetUp has run.
        native_.serve(kDragManagerChannel, {{"needsCombinedDragImage", [this](const MethodCall&) { return Value(needsCombined_); }},
                                            {"startDrag", [](const MethodCall&) { return Value(77); }}});
        context_ = run(DragContext::instance(native_.engine()));
    }
    // Registers a new provider on each call, so two items of one drag have different ids. A test
    // may replace the image of the returned item before the drag starts.
    DragItem item() {
        auto provider = run(DataProviderManager::of(native_.engine()).registerProvider(DataProvider{{{"text/plain", Value("task-42")}}, {}}));
        return DragItem{provider, square(Qt::red, QRectF(10, 10, 20, 20)), std::nullopt, ValueMap{{"taskId", "42"}}};
    }
    Value call(const char* method, Value argument) { return native_.callUi(kDragManagerChannel, method, std::move(argument)); }

    NativeSide native_;
    DragContext* context_ = nullptr;
    std::int64_t providers_ = 0;
    bool needsCombined_ = false;
};

TEST_F(DragContextTest, AStartedSessionFollowsTheNativeSideToItsEnd) {
    auto session = context_->newSession();
    std::vector<std::string> heard;
    // Both listeners write to one list, so the test can check the order between the two
    // notifications as well as their number.
    session->draggingChanged().addListener([&] { heard.push_back(session->dragging() ? "dragging" : "not dragging"); });
    session->dragCompletedChanged().addListener([&] { heard.push_back("completed"); });
    // A blue picture is handed in as the combined image, but needsCombined_ is false, so the
    // request has to carry null in its place.
    run(context_->startDrag(DragConfiguration{{item()}, {DropOperation::copy, DropOperation::move}}, QPointF(15, 15), session,
                            square(Qt::blue, QRectF(0, 0, 4, 4))));
    const auto started = native_.callsOf(kDragManagerChannel, "startDrag");
    ASSERT_EQ(started.size(), 1u);
    const ValueMap& request = *started[0].arguments.as_map();
    EXPECT_EQ(*request.find_key("combinedDragImage"), Value()) << "the native side asked for none";
    EXPECT_EQ(*request.find_key("position"), position(15, 15));
    const Value& configuration = *request.find_key("configuration");
    EXPECT_EQ(*configuration.as_map()->find_key("allowedOperations"), Value(Value::List{"copy", "move"}));
    const Value& dragItem = (*configuration.as_map()->find_key("items")->as_list())[0];
    EXPECT_EQ(*dragItem.as_map()->find_key("dataProviderId"), Value(1));
    EXPECT_EQ(*dragItem.as_map()->find_key("localData"), Value(ValueMap{{"taskId", "42"}}));
    EXPECT_TRUE(context_->isRunning(77));
    EXPECT_TRUE(context_->holdsProvider(1));

    // Two moves give one "dragging" entry: the flag changes on the first and stays as it is on the
    // second, while the location follows both.
    call("dragSessionDidMove", ValueMap{{"sessionId", 77}, {"screenLocation", position(1, 2)}});
    call("dragSessionDidMove", ValueMap{{"sessionId", 77}, {"screenLocation", position(3, 4)}});
    EXPECT_EQ(heard, (std::vector<std::string>{"dragging"}));
    EXPECT_EQ(session->lastScreenLocation(), std::optional<QPointF>(QPointF(3, 4)));

    std::vector<QString> reported;
    // The unknown operation name is reported to this hook, while the native call itself is still
    // answered, with null.
    kit::ErrorHookScope hook([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    EXPECT_EQ(call("dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "sideways"}}), Value());
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(context_->isRunning(77)) << "an unknown operation leaves the session as it was";
    EXPECT_TRUE(session->dragging());

    // The dragging flag falls before the completion is told, so the order of the last two entries
    // is part of what is checked.
    call("dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "move"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"dragging", "not dragging", "completed"}));
    EXPECT_EQ(session->dragCompleted(), std::optional<DropOperation>(DropOperation::move));
    EXPECT_FALSE(context_->isRunning(77));
    // The session is gone from the context by now, so a second end with another operation must not
    // overwrite the first result, move.
    call("dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "copy"}});
    EXPECT_EQ(session->dragCompleted(), std::optional<DropOperation>(DropOperation::move));

    // Three releases, one of them a repeat and one for an id that was never registered, may lead
    // to a single unregister call.
    call("releaseDataProvider", Value(1));
    call("releaseDataProvider", Value(1));
    call("releaseDataProvider", Value(5));
    NativeSide::settle();
    EXPECT_EQ(native_.callsOf(kDataProviderManagerChannel, "unregisterDataProvider").size(), 1u);
    EXPECT_FALSE(context_->holdsProvider(1));
}

TEST_F(DragContextTest, TheCombinedImageCoversEveryItemWhenTheNativeSideWantsOne) {
    needsCombined_ = true;
    DragItem first = item();
    DragItem second = item();
    // The rectangles span x from 10 to 50 and y from 10 to 40, so their union starts at (10, 10)
    // and measures 40 by 30.
    second.image = square(Qt::green, QRectF(40, 10, 10, 30));
    // No combined picture is passed here, so the context has to compose one from the images of the
    // items.
    run(context_->startDrag(DragConfiguration{{first, second}, {DropOperation::copy}}, QPointF(), context_->newSession()));
    const auto started = native_.callsOf(kDragManagerChannel, "startDrag");
    ASSERT_EQ(started.size(), 1u);
    const Value& combined = *started[0].arguments.as_map()->find_key("combinedDragImage");
    EXPECT_EQ(*combined.as_map()->find_key("rect"), Value(ValueMap{{"x", 10.0}, {"y", 10.0}, {"width", 40.0}, {"height", 30.0}}));
    const ImageData image = ImageData::fromValue(*combined.as_map()->find_key("imageData"));
    EXPECT_EQ(image.image.size(), QSize(40, 30));
    // Pixel (5, 5) is the point (15, 15) in the red square and (35, 25) is (45, 35) in the green
    // one. Pixel (25, 25) is (35, 35), in the gap between them, and must stay transparent.
    EXPECT_EQ(image.image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.image.pixelColor(35, 25), QColor(Qt::green));
    EXPECT_EQ(image.image.pixelColor(25, 25).alpha(), 0);
    EXPECT_EQ(image.devicePixelRatio, std::optional<double>(1.0));
}

TEST_F(DragContextTest, NativeQuestionsWithoutADelegateGetTheNeutralAnswers) {
    EXPECT_EQ(call("getConfigurationForDragRequest", ValueMap{{"location", position(1, 1)}, {"sessionId", 3}}),
              Value(ValueMap{{"configuration", Value()}}));
    // Asking for a configuration must not leave a session behind when the answer is that there is
    // none.
    EXPECT_FALSE(context_->isRunning(3));
    EXPECT_EQ(call("getAdditionalItemsForLocation", ValueMap{{"location", position(1, 1)}, {"sessionId", 3}}), Value());
    EXPECT_EQ(call("isLocationDraggable", ValueMap{{"location", position(1, 1)}}), Value(false));
    // Replaces the answers from SetUp. A session id that is text and not a number has to surface
    // as a FormatException from startDrag.
    native_.serve(kDragManagerChannel, {{"needsCombinedDragImage", [](const MethodCall&) { return Value(false); }},
                                        {"startDrag", [](const MethodCall&) { return Value("id"); }}});
    EXPECT_THROW(run(context_->startDrag(DragConfiguration{{item()}, {}}, QPointF(), context_->newSession())), kit::FormatException);
    // This session was never started, so no native event will ever end it; cancelling has to
    // complete it directly.
    auto cancelled = context_->newSession();
    context_->cancelSession(cancelled);
    EXPECT_EQ(cancelled->dragCompleted(), std::optional<DropOperation>(DropOperation::userCancelled));
}

// A delegate that holds its update answers until the test releases them.
class HeldDelegate : public DropContextDelegate {
public:
    // The event is recorded before the wait, so the size of events tells how many updates have
    // begun, finished or not. Opening gates[i] lets the update that recorded events[i] go on and
    // answer copy.
    QCoro::Task<DropOperation> onDropUpdate(DropEvent event) override {
        events.push_back(event);
        auto gate = std::make_shared<kit::Completer<void>>();
        gates.push_back(gate);
        co_await gate->future();
        co_return DropOperation::copy;
    }
    QCoro::Task<> onPerformDrop(DropEvent event) override {
        performed.push_back(event);
        co_return;
    }
    QCoro::Task<> onDropLeave(BaseDropEvent) override { co_return; }
    QCoro::Task<> onDropEnded(BaseDropEvent event) override {
        ended.push_back(event.sessionId);
        co_return;
    }
    std::vector<DropEvent> events, performed;
    std::vector<std::shared_ptr<kit::Completer<void>>> gates;
    std::vector<std::int64_t> ended;
};

// The session id is fixed at 9, so calls with different handles describe the same session. That is
// how the test can tell which event's reader was kept.
Value dropEvent(std::int64_t readerHandle, int items) {
    Value::List list;
    for (int i = 0; i < items; ++i) list.push_back(ValueMap{{"itemId", i}, {"formats", Value(Value::List{"text/plain"})}, {"localData", Value()}});
    return ValueMap{{"sessionId", 9},
                    {"locationInView", position(5, 6)},
                    {"allowedOperations", Value(Value::List{"copy", "move"})},
                    {"items", Value(std::move(list))},
                    {"acceptedOperation", Value()},
                    {"reader", ValueMap{{"handle", readerHandle}, {"finalizableHandle", readerHandle}}}};
}

TEST(DropContextTest, EventsOfASessionRunInTurnAndShareOneReader) {
    NativeSide native;
    native.serve(kDropManagerChannel);
    // A reader has one item here, whose handle is ten times its own: reader 1 gives 10. An event
    // with two items therefore has one more than its reader.
    native.serve(kDataReaderManagerChannel, {{"getItems", [](const MethodCall& call) {
                                                  return Value(Value::List{*call.arguments.as_i64() * 10});
                                              }}});
    auto* context = run(DropContext::instance(native.engine()));
    // This update is answered without a delegate, but it already opens session 9 with reader 1,
    // which the later updates reuse.
    EXPECT_EQ(native.callUi(kDropManagerChannel, "onDropUpdate", dropEvent(1, 1)), Value("none")) << "no delegate";
    EXPECT_EQ(native.callUi(kDropManagerChannel, "getPreviewForItem",
                            ValueMap{{"sessionId", 9}, {"itemId", 0}, {"size", ValueMap{{"width", 1.0}, {"height", 1.0}}}, {"fadeOutDelay", 0.1}, {"fadeOutDuration", 0.2}}),
              Value(ValueMap{{"preview", Value()}}));

    HeldDelegate delegate;
    context->setDelegate(&delegate);
    // The next two updates cannot be answered while their gates are shut, so they are sent over a
    // channel of their own and left running.
    auto channel = kit::MethodChannel(native.engine().binaryMessenger(), std::string(kNativeChannelPrefix) + kDropManagerChannel);
    auto firstAnswer = std::make_shared<Value>();
    auto secondAnswer = std::make_shared<Value>();
    // The lambda captures nothing and takes the channel and the result as parameters. Parameters
    // are kept in the coroutine's frame, whereas captures would live in the temporary lambda,
    // which is gone before the answer comes.
    kit::startDetached([](kit::MethodChannel ch, std::shared_ptr<Value> out) -> QCoro::Task<> {
        *out = co_await ch.invokeMethod("onDropUpdate", dropEvent(2, 2));
    }(channel, firstAnswer));
    kit::startDetached([](kit::MethodChannel ch, std::shared_ptr<Value> out) -> QCoro::Task<> {
        *out = co_await ch.invokeMethod("onDropUpdate", dropEvent(3, 1));
    }(channel, secondAnswer));
    NativeSide::settle();
    ASSERT_EQ(delegate.events.size(), 1u) << "the second waits for the first";
    // Finishing the first update is what lets the second one reach the delegate.
    delegate.gates[0]->complete();
    NativeSide::settle();
    ASSERT_EQ(delegate.events.size(), 2u);
    delegate.gates[1]->complete();
    NativeSide::settle();
    EXPECT_EQ(*firstAnswer, Value("copy"));
    EXPECT_EQ(*secondAnswer, Value("copy"));
    // One reader for the session: the first event's (handle 1, from the update without a delegate).
    EXPECT_EQ(delegate.events[0].reader, delegate.events[1].reader);
    // The two updates brought handles 2 and 3, yet both must see the reader with handle 1.
    EXPECT_EQ(delegate.events[0].reader->handle()->handle(), 1);
    ASSERT_EQ(delegate.events[0].items.size(), 2u);
    EXPECT_TRUE(delegate.events[0].items[0].readerItem.has_value());
    EXPECT_FALSE(delegate.events[0].items[1].readerItem.has_value()) << "more items than the reader has";
    EXPECT_EQ(delegate.events[0].allowedOperations, (std::vector<DropOperation>{DropOperation::copy, DropOperation::move}));

    EXPECT_EQ(native.callUi(kDropManagerChannel, "onDropEnded", ValueMap{{"sessionId", 9}}), Value());
    NativeSide::settle();
    EXPECT_EQ(delegate.ended, std::vector<std::int64_t>{9});
    EXPECT_FALSE(context->hasSession(9));
    EXPECT_EQ(native.callsOf(kDataReaderManagerChannel, "disposeReader").size(), 1u);
    // Ending an unknown session still gets a null answer, but the delegate is not told a second
    // time.
    EXPECT_EQ(native.callUi(kDropManagerChannel, "onDropEnded", ValueMap{{"sessionId", 9}}), Value());
    EXPECT_EQ(delegate.ended.size(), 1u);
}

}  // namespace
}  // namespace zyn
