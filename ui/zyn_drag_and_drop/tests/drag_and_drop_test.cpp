/*
 * Plays the native side of drag and drop and checks what reaches it and what comes back. Drop
 * events go straight to the window's registry, while presses and touches go to the draggable area,
 * and each test then compares recorded callbacks or captured channel calls with what it expects.
 * The fixture shares one window, the last draggable area made and what its configuration hook was
 * handed. An item has to be shown and settled before pointer input is sent, and the ids given back
 * by the played native side have to be used when it reports on that drag.
 */
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include "ui/zyn_clipboard/data_format.h"
#include "ui/zyn_native_extensions/long_press_session.h"
#include "ui/zyn_native_extensions/overlay_widget.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/engine/root_window.h"
#include "kit/widgets/sliver/sliver_list.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace zyn::dnd {
namespace {

using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

// Serves both as a location argument and as the expected value in comparisons, so it keeps
// doubles, the form in which the UI side sends positions.
Value position(double x, double y) { return ValueMap{{"x", x}, {"y", y}}; }

// Fills itself with one flat colour, so that a single pixel of a snapshot tells which view was
// pictured: red for a row's child, blue for the card made by the drag builder.
class Block final : public QWidget {
public:
    explicit Block(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// A window of the played native side's engine, 400 x 200, as its root.
class DragAndDropTest : public ::testing::Test {
protected:
    // Puts the channel handlers in place before the window exists, since showing widgets and
    // making drop targets already talk to the native side.
    void SetUp() override {
        native_.serve(kDropManagerChannel);
        // Counts up before answering, so the first data provider registered gets id 1, the second
        // 2, and a test can tell from the id how many were registered before.
        native_.serve(kDataProviderManagerChannel, {{"registerDataProvider", [this](const MethodCall&) { return Value(++providers_); }}});
        // Without a combined image each item of a drag carries its own picture. The 77 becomes the
        // native session id, which the tests repeat in dragSessionDidMove and dragSessionDidEnd.
        native_.serve(kDragManagerChannel, {{"needsCombinedDragImage", [](const MethodCall&) { return Value(false); }},
                                            {"startDrag", [](const MethodCall&) { return Value(77); }}});
        window_.resize(400, 200);
        // Makes window_ the engine's root, so the locations of native calls and drop events count
        // as coordinates in this window.
        kit::rootWindowOf(native_.engine()).widget = &window_;
        window_.show();
        QApplication::processEvents();
    }

    // Builds one update of drop session 5. The id stays the same, so successive updates belong to
    // one drag, and a leave or an end has to name 5 to reach it.
    DropEvent update(QPointF at) {
        DropEvent event;
        event.sessionId = 5;
        event.locationInView = at;
        event.allowedOperations = {DropOperation::copy};
        return event;
    }

    // A row "task-42" that drags as a compact card: 104 narrower, shown 74 to the right.
    DragItemWidget* row(std::vector<DropOperation> operations = {DropOperation::copy, DropOperation::move},
                        DraggableWidget::IsLocationDraggable draggable = {}) {
        // Stores the area in draggable_ while building the item around it, so after two calls the
        // fixture's pointer helper and draggable_ refer to the second row.
        auto* item = new DragItemWidget(
            (draggable_ = new DraggableWidget(native_.engine(), new Block(Qt::red), std::move(draggable),
                                              [this](DragConfiguration configuration, std::shared_ptr<DragSession> session) {
                                                  // The hook changes nothing; it keeps the session and
                                                  // a shared hold on each picture. That hold lets a
                                                  // test ask isDisposed() after the drag has dropped
                                                  // its own references.
                                                  hookSession_ = session;
                                                  for (const auto& entry : configuration.items) pictures_.push_back(entry.image.snapshot);
                                                  return configuration;
                                              })),
            [](DragItemRequest) -> QCoro::Task<std::optional<DragItem>> {
                auto item = std::make_shared<DataWriterItem>();
                item->add(Formats::plainText()(QStringLiteral("task-42")));
                co_return DragItem{item, ValueMap{{"taskId", "42"}}};
            },
            [operations] { return operations; },
            [](QWidget*) {
                // Ignores the child and pictures a new blue view. For the 300 x 40 row at (20, 30)
                // the size becomes 300 - 104 = 196 wide and the offset moves x to 20 + 74 = 94.
                return new SnapshotSettings(new Block(Qt::blue), [](QSize size) { return QSize(size.width() - 104, size.height()); },
                                            [](QRectF, QPointF) { return QPointF(74, 0); });
            },
            {}, &window_);
        // Covers x 20 to 320 and y 30 to 70 of the window, so the local point (10, 10) used for
        // presses lies at (30, 40) in the window.
        item->setGeometry(20, 30, 300, 40);
        item->show();
        NativeSide::settle();  // the package's first use
        return item;
    }

    // Two more items under the row (green at y 80, yellow at y 130) that travel with its drags.
    // The list the area is given names the row's own item too, as a selection would.
    std::vector<DragItemWidget*> companions(DragItemWidget* rowItem) {
        // Has to run after row(), because the companion list is handed to the area that row() left
        // in draggable_.
        std::vector<DragItemWidget*> made;
        for (const auto& [colour, name, y] : {std::tuple{QColor(Qt::green), "43", 80}, std::tuple{QColor(Qt::yellow), "44", 130}}) {
            auto* item = new DragItemWidget(
                new Block(colour),
                [name = name](DragItemRequest) -> QCoro::Task<std::optional<DragItem>> {
                    // The writer is empty on purpose: these items are told apart by their local
                    // data, "43" and "44", not by their contents.
                    co_return DragItem{std::make_shared<DataWriterItem>(), ValueMap{{"taskId", std::string(name)}}};
                },
                [] { return std::vector<DropOperation>{DropOperation::copy, DropOperation::move}; }, {}, {}, &window_);
            item->setGeometry(20, y, 300, 40);
            item->show();
            made.push_back(item);
        }
        // The row's own item stands in the middle of the list, so a correct result has to both
        // skip it there and put it first: 42, 43, 44.
        draggable_->setCompanionItems([rowItem, made] { return std::vector<DragItemWidget*>{made[0], rowItem, made[1]}; });
        return made;
    }
    // Dereferences without checking, so the key has to exist and hold a number; a missing one
    // crashes the test rather than failing an expectation.
    static double number(const Value& map, const char* key) { return *map.as_map()->find_key(key)->as_f64(); }
    // Returns a copy of the list, so the items stay usable after the call they were read from is
    // gone.
    static std::vector<Value> startedItems(const MethodCall& call) {
        const Value& configuration = *call.arguments.as_map()->find_key("configuration");
        return *configuration.as_map()->find_key("items")->as_list();
    }

    // Sends the event directly to the area, past Qt's own choice of the widget under the pointer.
    // The place is local to the area and is mapped to window and global coordinates here. For a
    // move, button is none while buttons still holds the pressed one.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, draggable_->mapTo(&window_, at), draggable_->mapToGlobal(at), button, buttons, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(draggable_, &event);
    }

    // Declared before window_ so that it is destroyed after it: the widgets in the window hold a
    // reference to its engine and give up their registrations there as they go.
    NativeSide native_;
    QWidget window_;
    // The last id handed to a data provider.
    std::int64_t providers_ = 0;
    // Owned by the widget tree and set by row() or by the test itself; mouse() and companions()
    // need it set.
    DraggableWidget* draggable_ = nullptr;
    // Pictures from the configurations that passed through the hook, in item order, over all drags
    // of the test.
    std::vector<std::shared_ptr<WidgetSnapshot>> pictures_;
    // The session the configuration hook was last handed.
    std::shared_ptr<DragSession> hookSession_;
};

// Callbacks write into one list, so the expectations fix the order between region and monitors as
// well as the calls themselves.
TEST_F(DragAndDropTest, MonitorsHearEveryUpdateWithWhetherThePointerIsOverThemAndTheLeave) {
    std::vector<std::string> heard;
    auto* region = new DropRegion(
        native_.engine(), new QLabel(QStringLiteral("Drop")), {&Formats::plainText()},
        [&](const DropOverEvent& event) -> QCoro::Task<DropOperation> {
            // Records the local x, which shows the position was mapped: a pointer at window x 30
            // over an area at x 10 gives 20.
            heard.push_back("region over " + std::to_string(int(event.position.local.x())));
            co_return DropOperation::copy;
        },
        [](const PerformDropEvent&) -> QCoro::Task<> { co_return; }, [&] { heard.push_back("region enter"); },
        [&] { heard.push_back("region leave"); });
    // Takes the name by value into each callback, because the callbacks outlive this call; the
    // list is shared by reference.
    const auto monitor = [&](std::string name, QWidget* child) {
        return new DropMonitor(
            native_.engine(), child, {&Formats::plainText()},
            [&heard, name](const MonitorDropOverEvent& event) {
                heard.push_back(name + (event.isInside ? " inside " : " outside ") + std::to_string(int(event.position.local.x())));
            },
            [&heard, name] { heard.push_back(name + " leave"); }, &window_);
    };
    DropMonitor* around = monitor("around", region);  // the region lies inside it
    // The region fills this monitor, so it takes up the same 100 x 100 square at (10, 10) without
    // a geometry of its own.
    around->setGeometry(10, 10, 100, 100);
    DropMonitor* aside = monitor("aside", new QLabel(QStringLiteral("Aside")));
    aside->setGeometry(200, 10, 100, 100);
    around->show();
    aside->show();
    DropRegistry& registry = DropRegistry::of(native_.engine());

    EXPECT_EQ(run(registry.onDropUpdate(update(QPointF(30, 20)))), DropOperation::copy);
    // The region is asked first and entered once it has accepted; then the monitors hear the
    // update in the order they were made. A monitor the pointer is not over still gets a position,
    // here 30 - 200 = -170.
    EXPECT_EQ(heard, (std::vector<std::string>{"region over 20", "region enter", "around inside 20", "aside outside -170"}));
    heard.clear();
    EXPECT_EQ(run(registry.onDropUpdate(update(QPointF(250, 20)))), DropOperation::none);
    // Nothing accepts at x 250, so the region is left before the monitors hear the move: 250 - 10
    // = 240 outside one, 250 - 200 = 50 inside the other.
    EXPECT_EQ(heard, (std::vector<std::string>{"region leave", "around outside 240", "aside inside 50"}));
    heard.clear();
    run(registry.onDropLeave(BaseDropEvent{5}));
    // The region was already left by the previous update and must not hear it twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"around leave", "aside leave"}));
    heard.clear();

    // A monitor that went hears nothing more; the drag ending while inside leaves first.
    delete aside;
    // An update after the leave brings the drag back with the same session id, so the end below
    // finds a current region to leave.
    run(registry.onDropUpdate(update(QPointF(30, 20))));
    heard.clear();
    run(registry.onDropEnded(BaseDropEvent{5}));
    EXPECT_EQ(heard, (std::vector<std::string>{"region leave", "around leave"}));
}

// A row of a fixed height, for the large list.
class FixedRow final : public QWidget {
public:
    // Answers the same height for whatever width the view offers, so row positions in the test can
    // be worked out by adding heights.
    explicit FixedRow(int height) : height_(height) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height_; }

private:
    int height_;
};

TEST_F(DragAndDropTest, SegmentsOfAScrollingViewAreTargetsWhereverTheyAreHit) {
    auto* view = new kit::sliver::SliverScrollView(&window_);
    view->setGeometry(0, 0, 400, 200);
    // The 40 px header pushes the start of the list to y 40 while nothing is scrolled.
    view->addBoxRow(new FixedRow(40));
    // Fifty rows of 30 make 1500 px in a view 200 high, which leaves room to scroll.
    kit::sliver::WidgetSliverList& list = view->addList([](int) { return new FixedRow(30); }, 50);
    view->show();
    // Segments are hit by their laid out geometry, so the layout has to be done before the first
    // update; the same holds after scrolling.
    view->layoutNow();
    // The header was added first, so the front segment is the one the monitor below watches.
    kit::sliver::Sliver& header = *view->viewport().slivers().front();
    std::vector<std::string> heard;
    // No pointer is kept: the target is a child of the view and goes with it.
    new SliverDropRegion(
        native_.engine(), *view, list.render(), {&Formats::plainText()},
        [&](const DropOverEvent& event) -> QCoro::Task<DropOperation> {
            heard.push_back("list over " + std::to_string(int(event.position.local.y())));
            // This answer is expected back from the registry as given, which tells a hit on the
            // list from the none that the header yields.
            co_return DropOperation::move;
        },
        [&](const PerformDropEvent& event) -> QCoro::Task<> {
            heard.push_back(std::string("list performs ") + dropOperationName(event.acceptedOperation));
            co_return;
        },
        [&] { heard.push_back("list enter"); }, [&] { heard.push_back("list leave"); });
    new SliverDropMonitor(
        native_.engine(), *view, header, {&Formats::plainText()},
        [&](const MonitorDropOverEvent& event) {
            heard.push_back(std::string("header ") + (event.isInside ? "inside " : "outside ") + std::to_string(int(event.position.local.y())));
        },
        [&] { heard.push_back("header leave"); });
    DropRegistry& registry = DropRegistry::of(native_.engine());

    // A monitor gives no operation, so with no region under the pointer the update ends in none.
    EXPECT_EQ(run(registry.onDropUpdate(update(QPointF(50, 20)))), DropOperation::none) << "over the header, which only watches";
    EXPECT_EQ(heard, (std::vector<std::string>{"header inside 20"}));
    heard.clear();
    EXPECT_EQ(run(registry.onDropUpdate(update(QPointF(50, 100)))), DropOperation::move) << "over a row of the list";
    // The position is relative to the start of the list, not to the row that was hit: 100 - 40 =
    // 60, which lies in the third row. The header's monitor hears that the pointer is outside it,
    // but no leave, since the drag is still over the window.
    EXPECT_EQ(heard, (std::vector<std::string>{"list over 60", "list enter", "header outside 100"}));
    heard.clear();
    // Scrolled by 25: the header shows 15 of its 40, the list starts there.
    view->scrollBy(25);
    view->layoutNow();
    EXPECT_EQ(run(registry.onDropUpdate(update(QPointF(50, 100)))), DropOperation::move);
    // The list now starts at 40 - 25 = 15, so the same pointer place gives 100 - 15 = 85. The
    // header counts from where its visible part is painted, the top of the view, and stays at 100.
    // There is no second enter, as the region is still the current one.
    EXPECT_EQ(heard, (std::vector<std::string>{"list over 85", "header outside 100"}));
    heard.clear();
    DropEvent drop = update(QPointF(50, 100));
    // The drop carries the operation agreed on before; it is what the perform callback receives as
    // its accepted operation.
    drop.acceptedOperation = DropOperation::move;
    run(registry.onPerformDrop(drop));
    run(registry.onDropEnded(BaseDropEvent{5}));
    // Performing the drop does not leave the region. The leaves come with the end of the session,
    // the region's before the monitor's.
    EXPECT_EQ(heard, (std::vector<std::string>{"list performs move", "list leave", "header leave"}));
}

TEST_F(DragAndDropTest, TheNativeSideFindsTheDraggableUnderALocationAndGetsItsCardsPicture) {
    // The callback is given a global position, so it maps back to the window; it allows the left
    // half of the window and so splits the row, which spans x 20 to 320.
    row({DropOperation::copy, DropOperation::move}, [this](QPointF global) { return window_.mapFromGlobal(global).x() < 200; });
    const auto ask = [&](double x) {
        // Asks as the native side does when it starts a drag on its own, under session 9, at a
        // height inside the row.
        return native_.callUi(kDragManagerChannel, "getConfigurationForDragRequest", ValueMap{{"location", position(x, 40)}, {"sessionId", 9}});
    };
    EXPECT_EQ(native_.callUi(kDragManagerChannel, "isLocationDraggable", ValueMap{{"location", position(50, 40)}}), Value(true));
    EXPECT_EQ(native_.callUi(kDragManagerChannel, "isLocationDraggable", ValueMap{{"location", position(250, 40)}}), Value(false))
        << "the view refuses that place";
    EXPECT_EQ(native_.callUi(kDragManagerChannel, "isLocationDraggable", ValueMap{{"location", position(350, 150)}}), Value(false))
        << "nothing draggable there";
    // A refused place answers with a null configuration inside the map, not with a null answer.
    EXPECT_EQ(ask(250), Value(ValueMap{{"configuration", Value()}}));
    EXPECT_EQ(native_.callUi(kDragManagerChannel, "getAdditionalItemsForLocation", ValueMap{{"location", position(50, 40)}, {"sessionId", 9}}),
              Value());

    // The first request that succeeds. Its provider gets id 1 below, which also shows that the
    // refused request registered none.
    const Value answer = ask(50);
    const Value& configuration = *answer.as_map()->find_key("configuration");
    ASSERT_NE(configuration, Value());
    EXPECT_EQ(*configuration.as_map()->find_key("allowedOperations"), Value(Value::List{"copy", "move"}));
    const ValueMap& item = *(*configuration.as_map()->find_key("items")->as_list())[0].as_map();
    EXPECT_EQ(*item.find_key("localData"), Value(ValueMap{{"taskId", "42"}}));
    EXPECT_EQ(*item.find_key("dataProviderId"), Value(1));
    const ValueMap& image = *item.find_key("image")->as_map();
    EXPECT_EQ(*image.find_key("rect"), Value(ValueMap{{"x", 94.0}, {"y", 30.0}, {"width", 196.0}, {"height", 40.0}}))
        << "the card's picture, 74 right of the row";
    const ImageData picture = ImageData::fromValue(*image.find_key("imageData"));
    // Blue means the drag builder's view was pictured; the red child would show here otherwise.
    EXPECT_EQ(picture.image.pixelColor(3, 3), QColor(Qt::blue));

    ASSERT_EQ(pictures_.size(), 1u);
    // Asked through the fixture's own hold, so this tells a deliberate disposal from a picture
    // that merely lost its last owner.
    EXPECT_FALSE(pictures_[0]->isDisposed()) << "kept while the drag runs";
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 9}, {"dropOperation", "copy"}});
    EXPECT_TRUE(pictures_[0]->isDisposed()) << "let go when it ends";
}

TEST_F(DragAndDropTest, ItemsAllowOnlyTheOperationsTheyShare) {
    // An empty allowed means no configuration at all is expected, not one with an empty list of
    // operations.
    struct Case {
        std::vector<DropOperation> first, second;
        std::optional<std::vector<DropOperation>> allowed;
    };
    // Move and copy against copy leave copy. Move against copy leave nothing in common, and the
    // drag is given up.
    for (const Case& c : std::vector<Case>{{{DropOperation::move, DropOperation::copy}, {DropOperation::copy}, {{DropOperation::copy}}},
                                           {{DropOperation::move}, {DropOperation::copy}, std::nullopt}}) {
        DragItemWidget* a = row(c.first);
        DragItemWidget* b = row(c.second);
        // The items are named outright, so it does not matter that draggable_ is the area of the
        // second row and that both rows lie on the same spot.
        const auto configuration = run(draggable_->dragConfigurationForItems({a, b}, QPointF(30, 40), std::make_shared<DragSession>()));
        ASSERT_EQ(configuration.has_value(), c.allowed.has_value());
        if (configuration) {
            EXPECT_EQ(configuration->allowedOperations, *c.allowed);
            EXPECT_EQ(configuration->items.size(), 2u);
            // No drag takes this configuration over, so nothing else would let the pictures go.
            configuration->disposeImages();
        }
        // Both rows go before the next case. Deleting the second also deletes the area draggable_
        // points to, which the next row() replaces.
        delete a;
        delete b;
    }
}

TEST_F(DragAndDropTest, HoverEndsFiftyMillisecondsIntoADragThatReallyBegan) {
    row();
    // A hovered view beside the row, as the mouse left it when the drag began.
    auto* hovered = new QLabel(QStringLiteral("hovered"), &window_);
    hovered->setAttribute(Qt::WA_Hover);
    hovered->setGeometry(20, 100, 100, 30);
    hovered->show();
    std::vector<QEvent::Type> events;
    struct Recorder : QObject {
        std::vector<QEvent::Type>* out;
        // Records the two leave events and returns false, so the label still handles them itself.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Leave || e->type() == QEvent::HoverLeave) out->push_back(e->type());
            return false;
        }
    } recorder;
    recorder.out = &events;
    hovered->installEventFilter(&recorder);

    const auto drag = [&] {
        // No real pointer is over the label, so the state Qt would have set is put there by hand
        // before each drag.
        hovered->setAttribute(Qt::WA_UnderMouse, true);
        mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        // Moves 30 px, beyond Qt's default drag distance of 10.
        mouse(QEvent::MouseMove, QPoint(40, 10), Qt::NoButton, Qt::LeftButton);
        // Counted after the move has been delivered, so the wait below relies on the start
        // reaching the native side later, from the event loop.
        const std::size_t before = native_.callsOf(kDragManagerChannel, "startDrag").size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return native_.callsOf(kDragManagerChannel, "startDrag").size() == before + 1; }));
    };
    // The native side never reports a move: the drag has not begun, and hover stays.
    drag();
    // Longer than the 50 ms after which hover would end, so a timer that ignored the missing move
    // would show here.
    QTest::qWait(80);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(hovered->underMouse());
    // Ends the first drag before the button is released, so the second press starts from a clean
    // state.
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "none"}});
    mouse(QEvent::MouseButtonRelease, QPoint(40, 10), Qt::LeftButton, Qt::NoButton);

    // The native side reports the first move after the 50 ms have passed (a configuration slow
    // to make): hover ends at that move.
    drag();
    QTest::qWait(80);
    EXPECT_TRUE(events.empty());
    native_.callUi(kDragManagerChannel, "dragSessionDidMove", ValueMap{{"sessionId", 77}, {"screenLocation", position(60, 60)}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 1000));
    // The order matters as well: the plain leave comes before the hover leave.
    EXPECT_EQ(events, (std::vector<QEvent::Type>{QEvent::Leave, QEvent::HoverLeave}));
    EXPECT_FALSE(hovered->underMouse());
}

// Run in a process of its own whose screens have a device-pixel ratio of 2 (the test re-runs
// itself there).
TEST_F(DragAndDropTest, ADragStartsAtThePressSnappedToTheDevicePixels) {
    const char* scaled = "QUILLANE_DRAG_TEST_AT_RATIO_2";
    // The first run takes this branch and starts the test program again with the variable set; the
    // second run skips it and does the real test.
    if (!qEnvironmentVariableIsSet(scaled)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt reads this factor while the application starts, so it cannot be changed for the
        // process already running.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        environment.insert(QString::fromLatin1(scaled), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The filter is built from the running test's own names, so it still matches after a
        // rename.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a filter that matches no test also exits with 0.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // Stops at once if the scale did not take effect, since the rounding below would then prove
    // nothing.
    ASSERT_EQ(window_.devicePixelRatioF(), 2.0);
    row();
    // A press between device pixels: the start keeps the nearest half pixel.
    const QPointF press(10.3, 10.7);
    // With the row at (20, 30) the press lies at (30.3, 40.7) in the window. Doubled and rounded
    // that is 61 and 81, so the expected start is (30.5, 40.5), counted from the press and not
    // from the move.
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, press + QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native_.callsOf(kDragManagerChannel, "startDrag").empty(); }));
    const QPointF inWindow = draggable_->mapTo(&window_, press);
    const QPointF expected(std::round(inWindow.x() * 2) / 2, std::round(inWindow.y() * 2) / 2);
    // Makes sure the chosen press ends on half pixels in both directions; on whole ones, rounding
    // to logical pixels would pass too.
    ASSERT_NE(expected.x(), std::round(expected.x()));
    ASSERT_NE(expected.y(), std::round(expected.y()));
    const Value call = native_.callsOf(kDragManagerChannel, "startDrag").front().arguments;
    EXPECT_EQ(*call.as_map()->find_key("position"), position(expected.x(), expected.y()));
    mouse(QEvent::MouseButtonRelease, press + QPointF(30, 0), Qt::LeftButton, Qt::NoButton);
}

// Through the window, as the pointer reaches it: a click on a button in the child is the
// button's and drags nothing; a press the child takes for itself still drags the item once it
// moves beyond the drag distance.
TEST_F(DragAndDropTest, TheChildKeepsItsClicksAndAPressItTakesStillDrags) {
    struct Tappable final : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent* event) override {
            ++presses;
            // An accepted press does not travel on to the parent, so the area around has to learn
            // of it without its own press handler.
            event->accept();
        }
    };
    auto* child = new Tappable;
    auto* button = new QPushButton(child);
    // Kept at x 250 to 280 of the child, well away from the press at (10, 10) further down.
    button->setGeometry(250, 5, 30, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* item = new DragItemWidget(
        (draggable_ = new DraggableWidget(native_.engine(), child)),
        [](DragItemRequest) -> QCoro::Task<std::optional<DragItem>> { co_return DragItem{std::make_shared<DataWriterItem>(), Value()}; },
        [] { return std::vector<DropOperation>{DropOperation::copy}; }, {}, {}, &window_);
    item->setGeometry(20, 30, 300, 40);
    item->show();
    NativeSide::settle();  // the package's first use
    QWindow* window = window_.windowHandle();
    ASSERT_NE(window, nullptr);

    // Sent to the window, so Qt picks the widget under the pointer as it would for a real click,
    // unlike the fixture's mouse().
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&window_, button->rect().center()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(child->presses, 0);
    NativeSide::settle();
    EXPECT_TRUE(native_.callsOf(kDragManagerChannel, "startDrag").empty());

    const QPoint on = child->mapTo(&window_, QPoint(10, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    EXPECT_EQ(child->presses, 1);
    // The child holds the mouse after its press, yet 30 px of movement must still turn into a drag
    // of the item.
    QTest::mouseMove(window, on + QPoint(30, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return native_.callsOf(kDragManagerChannel, "startDrag").size() == 1; }));
    EXPECT_EQ(native_.callsOf(kDragManagerChannel, "startDrag").size(), 1u);
    EXPECT_EQ(clicks, 1);
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "none"}});
    QTest::mouseRelease(window, Qt::LeftButton, {}, on + QPoint(30, 0));
}

TEST_F(DragAndDropTest, AReleaseBeforeTheConfigurationIsReadyCancelsWithoutANativeCall) {
    // The item's data comes only when the test lets it.
    auto gate = std::make_shared<kit::Completer<void>>();
    auto* item = new DragItemWidget(
        (draggable_ = new DraggableWidget(native_.engine(), new Block(Qt::red))),
        [gate](DragItemRequest) -> QCoro::Task<std::optional<DragItem>> {
            // Holds the configuration back, so the press, move and release below all happen while
            // it is still being made.
            co_await gate->future();
            co_return DragItem{std::make_shared<DataWriterItem>(), Value()};
        },
        [] { return std::vector<DropOperation>{DropOperation::copy}; }, {}, {}, &window_);
    item->setGeometry(20, 30, 300, 40);
    item->show();
    NativeSide::settle();  // the package's first use
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(40, 10), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(40, 10), Qt::LeftButton, Qt::NoButton);
    // The session exists as soon as the drag is attempted, before any data is there, so the
    // release has something to cancel.
    ASSERT_NE(draggable_->lastSession(), nullptr);
    gate->complete();
    NativeSide::settle();
    // The cancellation is reported as a completed drag with its own operation, so whoever watches
    // the session still hears an end.
    EXPECT_EQ(draggable_->lastSession()->dragCompleted(), std::optional<DropOperation>(DropOperation::userCancelled));
    EXPECT_TRUE(native_.callsOf(kDragManagerChannel, "startDrag").empty());
}

}  // namespace
// A finger on the draggable area: let go at 200 ms it drags nothing; held until the long press and pulled 40 px the lifted row is handed over to the
// native drag from the finger's place with the lifted picture, and the lift's overlay goes at
// the drag's first move.
TEST_F(DragAndDropTest, AFingerHeldOnTheAreaAndPulledAwayStartsTheNativeDragFromTheFinger) {
    row();
    QWindow* window = window_.windowHandle();
    ASSERT_NE(window, nullptr);
    QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint at(100, 50);
    QTest::touchEvent(window, finger).press(0, at);
    // Long enough for the lift to begin at 150 ms, too short for the long press to be recognised.
    QTest::qWait(200);
    QTest::touchEvent(window, finger).release(0, at);
    // Waits beyond the 150 + 500 ms a full lift takes, so a lift that outlived the release would
    // be seen.
    QTest::qWait(700);
    EXPECT_TRUE(native_.callsOf(kDragManagerChannel, "startDrag").empty());
    EXPECT_FALSE(drag_interaction::OverlayWidget::shownIn(&window_));

    QTest::touchEvent(window, finger).press(1, at);
    // Half lifted (the lift runs 500 ms from 150 ms): the long press has been recognised.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // No overlay is shown until the lift begins, so the pointer is tested before its state is
        // read.
        auto overlay = drag_interaction::OverlayWidget::shownIn(&window_);
        return overlay && overlay->state().liftFactor > 0.5;
    }, 3000)) << "lifted";
    // 40 px is beyond the 20 that turn a recognised press into a drag and short of the 80 a touch
    // menu asks for.
    const QPoint pulled = at + QPoint(0, 40);
    QTest::touchEvent(window, finger).move(1, pulled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native_.callsOf(kDragManagerChannel, "startDrag").empty(); }, 3000));
    const Value call = native_.callsOf(kDragManagerChannel, "startDrag").front().arguments;
    // The start is where the finger is now, (100, 90), whereas a mouse drag starts where it was
    // pressed.
    EXPECT_EQ(*call.as_map()->find_key("position"), position(pulled.x(), pulled.y()));
    EXPECT_TRUE(drag_interaction::OverlayWidget::shownIn(&window_)) << "until the drag reports";
    // The configuration provider was handed the interaction's session, not the native drag's:
    // it shows the item turning into a drag, then follows the native drag.
    ASSERT_TRUE(hookSession_);
    EXPECT_NE(hookSession_, draggable_->lastSession());
    EXPECT_TRUE(hookSession_->dragging());
    EXPECT_FALSE(hookSession_->dragCompleted());
    native_.callUi(kDragManagerChannel, "dragSessionDidMove", ValueMap{{"sessionId", 77}, {"screenLocation", position(60, 60)}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drag_interaction::OverlayWidget::shownIn(&window_); }, 2000));
    // The native drag's move is passed on to the interaction's session, so a provider holding that
    // one can follow the drag.
    EXPECT_EQ(hookSession_->lastScreenLocation(), QPointF(60, 60));
    // While the native drag runs no long press starts another interaction.
    QApplication::processEvents();
    LongPressSession& scope = LongPressSession::of(native_.engine());
    EXPECT_GT(scope.depth(), 0) << "held until the drop";
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "move"}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return scope.depth() == 0; }, 2000)) << "released at the drop";
    EXPECT_FALSE(hookSession_->dragging());
    EXPECT_EQ(hookSession_->dragCompleted(), DropOperation::move);
    EXPECT_FALSE(scope.dragSession());
    QTest::touchEvent(window, finger).release(1, pulled);
    // The finger's late release, after the drop, must not start anything more.
    EXPECT_EQ(native_.callsOf(kDragManagerChannel, "startDrag").size(), 1u);
}

// A finger's drag whose item gives no data starts no native drag: what its provider was handed
// shows the turn into a drag abandoned, and the next long press finds the scope free.
TEST_F(DragAndDropTest, AFingersDragWhoseItemGivesNoDataShowsItsProviderTheTurnAbandoned) {
    std::shared_ptr<DragSession> seen;
    auto* item = new DragItemWidget(
        (draggable_ = new DraggableWidget(native_.engine(), new Block(Qt::red))),
        [&seen](DragItemRequest request) -> QCoro::Task<std::optional<DragItem>> {
            // Keeps the session handed to the provider; it is the one that has to show the
            // outcome, as no native drag comes to be.
            seen = request.session;
            co_return std::nullopt;
        },
        [] { return std::vector<DropOperation>{DropOperation::move}; }, {}, {}, &window_);
    item->setGeometry(20, 30, 300, 40);
    item->show();
    NativeSide::settle();  // the package's first use
    QWindow* window = window_.windowHandle();
    ASSERT_NE(window, nullptr);
    QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint at(100, 50);
    QTest::touchEvent(window, finger).press(0, at);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto overlay = drag_interaction::OverlayWidget::shownIn(&window_);
        return overlay && overlay->state().liftFactor > 0.5;
    }, 3000)) << "lifted";
    QTest::touchEvent(window, finger).move(0, at + QPoint(0, 40));
    LongPressSession& scope = LongPressSession::of(native_.engine());
    // Both conditions are needed: a depth of 0 seen before the provider ran would say nothing
    // about the scope being released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && scope.depth() == 0; }, 3000));
    EXPECT_NE(seen, draggable_->lastSession()) << "the interaction's session";
    EXPECT_FALSE(seen->dragging());
    // The outcome is none, not unset, so a provider waiting for an end gets one.
    EXPECT_EQ(seen->dragCompleted(), DropOperation::none);
    EXPECT_TRUE(native_.callsOf(kDragManagerChannel, "startDrag").empty());
    QTest::touchEvent(window, finger).release(0, at + QPoint(0, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drag_interaction::OverlayWidget::shownIn(&window_); }, 2000));
}

// An area that carries two more items: a mouse drag of it carries the three, its own first, each
// with its picture at its place (the row's own item, named again among them, only once).
TEST_F(DragAndDropTest, AMouseDragOfAnAreaWithCompanionsCarriesThemAllItsOwnItemFirst) {
    DragItemWidget* own = row();
    companions(own);
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(40, 10), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native_.callsOf(kDragManagerChannel, "startDrag").empty(); }, 3000));
    const std::vector<Value> items = startedItems(native_.callsOf(kDragManagerChannel, "startDrag").front());
    // The list of companions has three entries including the row itself, so a repeated own item
    // would make this four.
    ASSERT_EQ(items.size(), 3u);
    const char* ids[] = {"42", "43", "44"};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(*items[i].as_map()->find_key("localData"), Value(ValueMap{{"taskId", ids[i]}})) << i;
    // Starts at 1 because the row is pictured by its narrower card. The companions have no drag
    // builder and appear at their own places, y 80 and y 130.
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_EQ(*(*items[i].as_map()->find_key("image")).as_map()->find_key("rect"),
                  Value(ValueMap{{"x", 20.0}, {"y", 30.0 + 50.0 * double(i)}, {"width", 300.0}, {"height", 40.0}}))
            << i;
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "none"}});
    mouse(QEvent::MouseButtonRelease, QPoint(40, 10), Qt::LeftButton, Qt::NoButton);
}

// A finger held on that area: the companions stay hidden while the row lifts; pulled away they
// come under the finger fanned out behind the row (0.2 and -0.1 radians), and the drag that
// carries the three shows that fan, the picture covering the turned companions with room for
// their shadows.
TEST_F(DragAndDropTest, AFingerPullingAnAreaWithCompanionsFansThemOutUnderItAndDragsThemAll) {
    // Answers true this time, so the start carries one picture for all items, whose rectangle is
    // checked at the end.
    native_.serve(kDragManagerChannel, {{"needsCombinedDragImage", [](const MethodCall&) { return Value(true); }},
                                        {"startDrag", [](const MethodCall&) { return Value(77); }}});
    companions(row());
    QWindow* window = window_.windowHandle();
    ASSERT_NE(window, nullptr);
    QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint at(100, 50);
    QTest::touchEvent(window, finger).press(0, at);
    std::shared_ptr<drag_interaction::OverlayWidget> overlay;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        overlay = drag_interaction::OverlayWidget::shownIn(&window_);
        return overlay && overlay->state().liftFactor > 0.5;
    }, 3000)) << "lifted";
    // A copy from the time of the lift; it has to be taken again after the pull to see the fan.
    auto g = overlay->geometry();
    ASSERT_EQ(g.secondaryLift.size(), 2u);
    ASSERT_EQ(g.secondaryDrag.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g.secondaryLift[i].opacity, 0) << i;
        EXPECT_EQ(g.secondaryDrag[i].opacity, 0) << i;
        EXPECT_EQ(g.secondaryLift[i].rect, QRectF(20, 80 + 50 * double(i), 300, 40)) << "at its place" << i;
    }
    const QPoint pulled = at + QPoint(0, 40);
    QTest::touchEvent(window, finger).move(0, pulled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native_.callsOf(kDragManagerChannel, "startDrag").empty(); }, 3000));
    ASSERT_TRUE(drag_interaction::OverlayWidget::shownIn(&window_)) << "until the drag reports";
    g = overlay->geometry();
    const double angles[] = {0.2, -0.1};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(g.secondaryDrag[i].rotation, angles[i], 1e-9) << i;
        EXPECT_EQ(g.secondaryDrag[i].opacity, 1) << i;
        // Each companion is centred on the finger at (100, 90), whatever its turn.
        EXPECT_EQ(g.secondaryDrag[i].rect.center(), QPointF(pulled)) << i;
    }
    const MethodCall call = native_.callsOf(kDragManagerChannel, "startDrag").front();
    EXPECT_EQ(startedItems(call).size(), 3u);
    const Value& rect = *(*call.arguments.as_map()->find_key("combinedDragImage")).as_map()->find_key("rect");
    // The wider turn (0.2) decides: the turned 300 x 40 box with 14 to spare on each side.
    EXPECT_NEAR(number(rect, "width"), 300 * std::cos(0.2) + 40 * std::sin(0.2) + 28, 1);
    EXPECT_NEAR(number(rect, "height"), 300 * std::sin(0.2) + 40 * std::cos(0.2) + 28, 1);
    // The middle of the picture has to stay under the finger; a margin added on one side only
    // would shift it.
    EXPECT_NEAR(number(rect, "x") + number(rect, "width") / 2, pulled.x(), 1);
    EXPECT_NEAR(number(rect, "y") + number(rect, "height") / 2, pulled.y(), 1);
    native_.callUi(kDragManagerChannel, "dragSessionDidMove", ValueMap{{"sessionId", 77}, {"screenLocation", position(60, 60)}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drag_interaction::OverlayWidget::shownIn(&window_); }, 2000));
    native_.callUi(kDragManagerChannel, "dragSessionDidEnd", ValueMap{{"sessionId", 77}, {"dropOperation", "none"}});
    QTest::touchEvent(window, finger).release(0, pulled);
}

}  // namespace zyn::dnd
