/*
 * Plays native drags against a window with two drop lists side by side and checks the answers, the
 * painted line, the fade, the edge scrolling and the reading of dropped files. Events go to the
 * registry in a drag's own order: updates, then a drop or a leave, then the end. The fixture's
 * section callbacks write into dropped and files and read secondAccepts when called, so a test can
 * make the second list refuse without building a new window.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"
#include "ui/quillane/ui/common/drag_and_drop/view/tests/played_window.h"

#include "kit/json/json.h"

#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "kit/codec/map_member.h"
#include "ui/zyn_native_extensions/data_reader.h"

#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QUrl>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using zyn::testing::run;

// The fixed height keeps positions computable: counted from 0, row n starts at 4 + 40n in its
// section, so c1 starts at 84. The row has no parent until addRow's layout adopts it.
QWidget* fixedRow() {
    auto* w = new QWidget;
    w->setFixedHeight(40);
    return w;
}

// A window of the played native side's engine: its drop monitor around two drop lists side by
// side (a section of rows each), the second list's section faded while the drag is refused.
class DropListTest : public testing::PlayedWindowTest {
protected:
    ZynDropMonitor* monitor = nullptr;
    DropList* lists[2] = {};
    DropSectionWidget* sections[2] = {};
    DropFade* fade = nullptr;
    bool secondAccepts = true;
    std::vector<std::string> dropped;
    std::vector<std::shared_ptr<AttachmentSource>> files;

    void SetUp() override {
        prepare(600, 300);
        auto* content = new QWidget;
        auto* columns = new QHBoxLayout(content);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        for (int i = 0; i < 2; ++i) {
            auto* inside = new QWidget;
            auto* column = new QVBoxLayout(inside);
            column->setContentsMargins(0, 0, 0, 0);
            lists[i] = new DropList(native.engine(), inside);
            DropSectionModel::Callbacks callbacks;
            // i is captured by value because the callback outlives the loop turn that made it; the
            // flag is read through this, so later changes to it count.
            callbacks.canDrop = [this, i](const DropData&, DropOperation operation, DropIdentity) -> QCoro::Task<bool> {
                co_return operation == DropOperation::move && (i == 0 || secondAccepts);
            };
            callbacks.onDrop = [this, i](const DropData& data, DropOperation, DropIdentity after) {
                const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
                // Files may arrive after this callback has returned, so a test has to wait for
                // them, while the line in dropped is there at once.
                if (!task) data.handleDroppedFiles([this](std::shared_ptr<AttachmentSource> file) { files.push_back(std::move(file)); });
                dropped.push_back(std::to_string(i) + " " + (task ? task->taskId.toStdString() : "?") + " after " +
                                  (after ? after->toStdString() : "none"));
            };
            // Task ids take the same form as row keys, which lets the dragged row be recognised
            // among the rows; a payload without a task has no id.
            callbacks.decodeIdentifier = [](const DropData& data) -> QCoro::Task<std::optional<QString>> {
                const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
                co_return task ? std::optional<QString>(task->taskId) : std::nullopt;
            };
            sections[i] = new DropSectionWidget(lists[i]->model(), lists[i], std::move(callbacks));
            for (const char* key : {"a", "b", "c"}) sections[i]->addRow(fixedRow(), QString::fromLatin1(key) + QString::number(i));
            if (i == 1) {
                fade = new DropFade(sections[i], [this](const DropData&) { return secondAccepts; });
                column->addWidget(fade);
            } else {
                column->addWidget(sections[i]);
            }
            // The stretch takes the spare height and leaves the section at 4 + 3 × 40 + 4 = 128.
            column->addStretch(1);
            columns->addWidget(lists[i]);
        }
        monitor = new ZynDropMonitor(native.engine(), content, &window);
        // Filling the window gives each list 300 of the 600 pixels, which the tests' x values rely
        // on: 100 is over the first list, 400 over the second.
        monitor->setGeometry(window.rect());
        showWindow();
    }

    static zyn::DropEvent update(QPointF at, const QString& taskId = QStringLiteral("a0")) { return taskDrag(at, 9, taskId); }
};

TEST_F(DropListTest, ARowDraggedIntoTheOtherListsSecondGapDrawsTheLineThereAndDropsAfterTheRowBeforeIt) {
    // The second list starts at x 300; its rows at 4..44, 44..84, 84..124 of the section.
    EXPECT_EQ(run(registry().onDropUpdate(update({400, 50}))), DropOperation::move) << "the upper half of b1: the second gap";
    // y 50 is in b1 (44..84) and above its middle at 64, so the place is the gap before b1, named
    // by the row above it.
    EXPECT_EQ(sections[1]->model().place().dropAfter, DropIdentity("a1"));
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, 44.0);
    EXPECT_EQ(sections[0]->model().place().indicatorOffset, std::nullopt);
    // The line is painted there, in the scheme's third colour.
    const QImage image = sections[1]->grab().toImage();
    // The line at offset 44 covers y 43 to 45, so row 43 of the image is its first; x 150 is the
    // middle of the section.
    EXPECT_EQ(image.pixelColor(150, 43).rgb(), zyn::QuillaneTheme::of(sections[1]).colorScheme().blue.rgb());
    // Over the first list the second one's line goes.
    EXPECT_EQ(run(registry().onDropUpdate(update({100, 100}))), DropOperation::move) << "the lower half of b0";
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, std::nullopt);
    // y 100 lies in c0 (84..124), above its middle at 104, so the gap is the one after b0.
    EXPECT_EQ(sections[0]->model().place().dropAfter, DropIdentity("b0"));
    // Back over the second gap, and dropped: the owner hears the row before it.
    run(registry().onDropUpdate(update({400, 50})));
    zyn::DropEvent drop = update({400, 50});
    drop.acceptedOperation = DropOperation::move;
    run(registry().onPerformDrop(drop));
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
    EXPECT_EQ(dropped, std::vector<std::string>{"1 a0 after a1"});
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, std::nullopt) << "the line goes with the drag";
}

TEST_F(DropListTest, AnItemBesideItselfShowsNoLineAndTheRefusedListFadesWhileTheDragIsOverTheWindow) {
    // a0 over the lower half of a0 in its own list: the drop would leave it where it is.
    EXPECT_EQ(run(registry().onDropUpdate(update({100, 30}))), DropOperation::none);
    // y 30 is below a0's middle at 24, so the candidate gap is the one right after a0, the very
    // row being dragged.
    EXPECT_EQ(sections[0]->model().place().indicatorOffset, std::nullopt);
    EXPECT_EQ(lists[0]->lastAnswer(), DropOperation::none);
    EXPECT_EQ(fade->opacity(), 1);
    ASSERT_TRUE(monitor->data().has_value()) << "the monitor publishes the drag's data";
    EXPECT_TRUE(monitor->data()->hasLocalTask());

    // The second list refuses the next drag: it fades to 0.3 within 200 ms, and comes back
    // once the drag has left the window.
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
    EXPECT_FALSE(monitor->data().has_value());
    secondAccepts = false;
    EXPECT_EQ(run(registry().onDropUpdate(update({400, 50}))), DropOperation::none) << "the refusing list takes nothing";
    clock.elapse(100ms);
    // Half of the 200 ms covers half the way: 1 − 0.7 × 0.5 = 0.65.
    EXPECT_NEAR(fade->opacity(), 0.65, 1e-6);
    clock.elapse(100ms);
    EXPECT_NEAR(fade->opacity(), 0.3, 1e-6);
    // The leave is enough to empty the monitor's data and bring the fade back; the drag's end is
    // not needed.
    run(registry().onDropLeave(zyn::BaseDropEvent{9}));
    clock.elapse(200ms);
    EXPECT_NEAR(fade->opacity(), 1, 1e-6);
}

TEST_F(DropListTest, APayloadThatIsNotADragsJsonIsDataOfNothing) {
    zyn::DropEvent event = update({400, 50});
    event.items.front().localData = panecraft::Value(std::string("not json"));
    secondAccepts = false;
    // Data of nothing: the list refuses it, the monitor publishes it, the refusing part fades.
    EXPECT_EQ(run(registry().onDropUpdate(event)), DropOperation::none);
    // An empty value differs from no value: the first means a drag with nothing readable in it is
    // over the window, the second that no drag is.
    ASSERT_TRUE(monitor->data().has_value());
    EXPECT_TRUE(monitor->data()->isEmpty());
}

TEST_F(DropListTest, AScrollerMovesItsListWhileADragRestsPastItsBottomEdge) {
    auto* area = new QScrollArea;
    auto* tall = new QWidget;
    tall->setFixedSize(200, 2000);
    area->setWidget(tall);
    auto* scroller = new DragScroller(native.engine(), area, area->verticalScrollBar(), 75, 75, &window);
    scroller->setGeometry(0, 0, 220, 300);
    scroller->show();
    scroller->raise();
    QApplication::processEvents();
    QScrollBar* bar = area->verticalScrollBar();
    // Without a range the bar would stay at 0 whatever the scroller did.
    ASSERT_GT(bar->maximum(), 0);
    // 45 past the bottom zone's edge (300 − 75): 50 × ease-in-cubic(0.5) per 10 ms.
    run(registry().onDropUpdate(update({100, 270})));
    const double step = DragScrollerModel::stepFor(45);
    EXPECT_NEAR(scroller->step(), step, 1e-9);
    clock.elapse(10ms);
    clock.elapse(10ms);
    clock.elapse(10ms);
    long expected = 0;  // each tick jumps from the bar's whole value
    // Rounding at every tick is not the same as rounding the sum: with a step of 6.3 the bar goes
    // 6, 12, 18, while 3 × 6.3 = 18.9 would give 19.
    for (int tick = 0; tick < 3; ++tick) expected = std::lround(double(expected) + step);
    EXPECT_EQ(bar->value(), expected);
    // Beyond its width (over the drop lists) it stops.
    run(registry().onDropUpdate(update({400, 270})));
    // y 270 is still level with the bottom zone, so the stop comes from x 400 lying outside the
    // scroller's 220-pixel width.
    EXPECT_EQ(scroller->step(), 0);
    const int at = bar->value();
    clock.elapse(50ms);
    EXPECT_EQ(bar->value(), at);
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
}

// The bytes of an attachment source, read to its end.
QByteArray contentOf(const std::shared_ptr<AttachmentSource>& source) {
    QByteArray bytes;
    bool done = false;
    // The source is pulled: the handler asks for the next chunk after taking one, and the first
    // request follows listen so that the handler is already in place.
    auto subscription = source->stream().listen(
        [&](const QByteArray& chunk) {
            bytes += chunk;
            source->requestMore();
        },
        {}, [&] { done = true; });
    source->requestMore();
    // Bounded, so a stream that never ends fails the check below instead of hanging the test.
    for (int round = 0; round < 100 && !done; ++round) zyn::testing::NativeSide::settle();
    EXPECT_TRUE(done);
    return bytes;
}

// Files dragged in from other programs, as the native side reports them: their items are read
// through the session's reader when dropped. A file on this machine comes from its path, an
// image held in memory from its bytes, an address elsewhere gives no file.
TEST_F(DropListTest, FilesFromOtherProgramsAreReadWhenDropped) {
    // The folder is deleted when this object goes out of scope, so it has to outlive the reading
    // of notes.txt near the end.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("notes.txt");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    // 11 + 12 bytes with the newlines, the 23 expected as the size below. Closing the file puts
    // them on disk before the drag starts.
    written.write("first line\nsecond line\n");
    written.close();
    const QByteArray png("\x89PNG\r\n\x1a\nsomething", 17);
    struct Played {
        std::int64_t handle;
        panecraft::Value::List formats;
        panecraft::Value fileUriFormat;
        panecraft::Value data;
    };
    // One item per outcome: 101 has a local address and the format to read it by, 102 has bytes
    // and no address, 103 has an address that names no local file.
    const std::vector<Played> played{
        {101, {"text/uri-list"}, panecraft::Value("text/uri-list"), panecraft::Value(QUrl::fromLocalFile(path).toString().toStdString())},
        {102, {"image/png"}, panecraft::Value(), panecraft::Value(std::vector<std::uint8_t>(png.begin(), png.end()))},
        {103, {"text/uri-list"}, panecraft::Value(), panecraft::Value("https://example.com/report.pdf")},
    };
    native.serve(zyn::kDataReaderManagerChannel,
                 {{"getItemInfo",
                   [&](const panecraft::MethodCall& call) {
                       panecraft::Value::List items;
                       for (const auto& asked : *panecraft::map_member(call.arguments, "itemHandles")->as_list())
                           for (const auto& item : played)
                               if (*asked.as_i64() == item.handle)
                                   items.push_back(zyn::testing::itemInfoMap(item.handle, item.formats, {}, {}, item.fileUriFormat));
                       return panecraft::Value(panecraft::ValueMap{{"items", panecraft::Value(std::move(items))}});
                   }},
                  {"getItemData", [&](const panecraft::MethodCall& call) {
                       // The requested format is not looked at, since an item here has a single
                       // piece of data.
                       const std::int64_t handle = *panecraft::map_member(call.arguments, "itemHandle")->as_i64();
                       for (const auto& item : played)
                           if (item.handle == handle) return item.data;
                       return panecraft::Value();
                   }}});
    auto& readers = zyn::ReaderManager::of(native.engine());
    auto reader = std::make_shared<zyn::DataReaderHandle>(readers, 7, 7);
    zyn::DropEvent event;
    event.sessionId = 12;
    event.locationInView = {100, 50};
    event.allowedOperations = {DropOperation::copy, DropOperation::move};
    for (const auto& item : played) {
        zyn::DropItem native;
        native.itemId = item.handle;
        for (const auto& format : item.formats) native.formats.push_back(QString::fromStdString(*format.as_string()));
        native.readerItem = zyn::DataReaderItem(readers, zyn::DataReaderItemHandle{item.handle, reader});
        event.items.push_back(std::move(native));
    }
    EXPECT_EQ(run(registry().onDropUpdate(event)), DropOperation::move);
    ASSERT_TRUE(monitor->data().has_value());
    EXPECT_TRUE(monitor->data()->hasExternalDropItems());
    // A copy, because the reference data() returns would show the next update's value and be
    // compared with itself.
    const DropData first = *monitor->data();
    run(registry().onDropUpdate(event));
    EXPECT_EQ(*monitor->data(), first) << "successive updates of one drag carry equal data";
    zyn::DropEvent drop = event;
    drop.acceptedOperation = DropOperation::move;
    run(registry().onPerformDrop(drop));
    // Files come in after the drop has been answered, so pending work is run until two are there,
    // for at most 20 rounds.
    for (int round = 0; round < 20 && files.size() < 2; ++round) zyn::testing::NativeSide::settle();
    ASSERT_EQ(files.size(), 2u) << "the address elsewhere is no file";
    std::map<QString, std::shared_ptr<AttachmentSource>> byName;
    // Keyed by name so that the order of arrival does not matter; the image came as bare bytes and
    // has no name.
    for (const auto& file : files) byName[file->fileName().value_or(QStringLiteral("(none)"))] = file;
    ASSERT_TRUE(byName.count("notes.txt"));
    EXPECT_EQ(byName["notes.txt"]->size(), 23);
    EXPECT_EQ(contentOf(byName["notes.txt"]), QByteArray("first line\nsecond line\n"));
    ASSERT_TRUE(byName.count("(none)"));
    EXPECT_EQ(byName["(none)"]->size(), png.size());
    EXPECT_EQ(contentOf(byName["(none)"]), png);
    for (const auto& file : files) file->close();
    run(registry().onDropEnded(zyn::BaseDropEvent{12}));
}

}  // namespace
}  // namespace quillane
