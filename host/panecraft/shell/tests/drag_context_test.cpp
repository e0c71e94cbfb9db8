/*
 * Checks both directions of drag and drop: turning property maps into MIME data and back, and
 * tracking the drop decision while a drag hovers over a window. Files and URLs travel in
 * "text/uri-list", and the remaining properties travel as one encoded map in a private type named
 * after the application namespace. The decision is asynchronous: each update returns what is known
 * so far, and the answer that arrives later counts only if it carries the current session number.
 * Most tests call the drag context directly, while the last one sends the question to a UI program
 * over its channel and waits for the reply.
 */
#include "host/panecraft/shell/platform/linux/drag_context.h"

#include "kit/codec/standard_codec.h"
#include "host/panecraft/shell/tests/shell_test_support.h"
#include "host/panecraft/shell/window_manager.h"

#include "kit/engine/basic_message_channel.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QWidget>

namespace panecraft {
namespace {

using testing::map;

using testing::pump_until;

Value strings(std::initializer_list<const char*> texts) {
    Value::List list;
    for (const char* text : texts) list.emplace_back(text);
    return Value(std::move(list));
}

// Gives the bare value encoding without a method envelope, as the private MIME type carries it.
// The QByteArray constructor copies, so the local buffer may go away on return.
QByteArray encoded(const Value& value) {
    Writer writer;
    StandardMethodCodec::write_value(writer, value);
    const Bytes bytes = writer.take();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Members are destroyed in reverse order, so the drag context goes before the shell whose context
// it refers to weakly.
class DragContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the context is made; it becomes the tail of the private type,
        // "private.EngineInternal.com.quillane".
        shell_.options.application_namespace = "com.quillane";
        shell_.make_context();
        drag_ = make_drag_context(shell_.context->weak(), {});
        drag_->register_types();
    }
    // Position and allowed operations are left at their defaults, because only the decoded
    // properties are compared.
    ValueMap retrieve(const QMimeData& mime) const { return drag_->convert_dragging_info(mime, {}, {}).data.properties; }

    testing::ShellFixture shell_;
    std::shared_ptr<DragContext> drag_;
};

TEST_F(DragContextTest, DataMadeForADragComesBackUnderTheSameKeys) {
    EXPECT_EQ(drag_->registered_types(), (QStringList{"text/uri-list", "private.EngineInternal.com.quillane"}));
    // Covers a space, non-ASCII UTF-8 names, and a URL with query and fragment. In the list the
    // space becomes %20 and each é becomes %C3%A9, while the URL passes through unchanged.
    const ValueMap data = *map({{kFilesDragDataKey, strings({"/tmp/a b.txt", "/tmp/caf\xc3\xa9/r\xc3\xa9sum\xc3\xa9.pdf"})},
                                {kUrlsDragDataKey, strings({"https://example.com/a?b=c#d"})},
                                {"task-id", Value(std::int64_t(42))},
                                {"title", Value("Write report")}})
                                .as_map();
    auto mime = drag_->prepare_mime_data(data);
    ASSERT_TRUE(mime.has_value()) << mime.error().to_string();
    // Files first, then URLs, in one list; every other property in the shell's own type.
    EXPECT_EQ((*mime)->data("text/uri-list"),
              QByteArray("file:///tmp/a%20b.txt\r\nfile:///tmp/caf%C3%A9/r%C3%A9sum%C3%A9.pdf\r\nhttps://example.com/a?b=c#d\r\n"));
    // The file and URL keys are missing from this map, since the URI list already carries them.
    // Bytes are compared, so the order of the entries counts too.
    EXPECT_EQ((*mime)->data("private.EngineInternal.com.quillane"),
              encoded(map({{"task-id", Value(std::int64_t(42))}, {"title", Value("Write report")}})));
    EXPECT_EQ(retrieve(**mime), data);
    EXPECT_TRUE(drag_->offers_registered_type(**mime));

    // Empty data still carries an (empty) map, and no URI list.
    auto empty = drag_->prepare_mime_data({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE((*empty)->hasFormat("text/uri-list"));
    EXPECT_EQ((*empty)->data("private.EngineInternal.com.quillane"), encoded(Value(ValueMap())));
    EXPECT_EQ(retrieve(**empty), ValueMap());

    // A line break inside a URL cannot smuggle in an entry of its own.
    auto sneaky = drag_->prepare_mime_data(*map({{kUrlsDragDataKey, strings({"https://a.example/\r\nfile:///etc/passwd"})}}).as_map());
    ASSERT_TRUE(sneaky.has_value());
    // The line break is percent-encoded as %0D%0A, so the list parses as a single https entry that
    // merely contains the second text.
    EXPECT_EQ(uri_list_entries((*sneaky)->data("text/uri-list")), (std::vector<QByteArray>{"https://a.example/%0D%0Afile:///etc/passwd"}));
    // The key is absent altogether, not present with an empty list.
    EXPECT_EQ(retrieve(**sneaky).find_key(kFilesDragDataKey), nullptr);
}

TEST_F(DragContextTest, FileUrisGiveTheirPathBytesExactlyAndPathsThatAreNoTextAreLeftOut) {
    // `path` is empty when the URI names no local file. `text` is empty in those cases too, and
    // also when the path bytes are not valid UTF-8, so the two expectations can differ.
    struct Case {
        QByteArray uri;
        std::optional<QByteArray> path;
        std::optional<std::string> text;
    };
    // For example, %E9 gives the single byte 0xE9 and %C3 followed by a dot is a cut-off sequence:
    // both have a path but no text. %25 is decoded once, to a plain percent sign. The host may be
    // empty or localhost; any other host means the file is not local.
    const Case cases[] = {
        {"file:///tmp/a%20b.txt", QByteArray("/tmp/a b.txt"), "/tmp/a b.txt"},
        {"file:///tmp/caf%C3%A9", QByteArray("/tmp/caf\xc3\xa9"), "/tmp/caf\xc3\xa9"},
        // Latin-1 bytes: not UTF-8, so no text could name this file.
        {"file:///tmp/caf%E9.txt", QByteArray("/tmp/caf\xe9.txt"), std::nullopt},
        {"file:///tmp/caf%C3.txt", QByteArray("/tmp/caf\xc3.txt"), std::nullopt},
        {"file:///tmp/100%25", QByteArray("/tmp/100%"), "/tmp/100%"},
        {"file://localhost/etc/hosts", QByteArray("/etc/hosts"), "/etc/hosts"},
        {"file://fileserver/share/x", std::nullopt, std::nullopt},
        {"https://example.com/x", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilesDragDataAdapter::local_path_bytes(c.uri), c.path) << c.uri.toStdString();
        EXPECT_EQ(FilesDragDataAdapter::local_path(c.uri), c.text) << c.uri.toStdString();
        // The bytes make the same URI again.
        if (c.path && !c.uri.startsWith("file://localhost")) {
            EXPECT_EQ(FilesDragDataAdapter::file_uri(*c.path), c.uri);
        }
    }
    // Qt's own conversion turns the Latin-1 byte into U+FFFD: another file.
    EXPECT_NE(QUrl::fromEncoded("file:///tmp/caf%E9.txt").toLocalFile().toUtf8(), QByteArray("/tmp/caf\xe9.txt"));

    QMimeData mime;
    // Mixes a comment line, a name that is not UTF-8, a good file, a blank line and an entry ended
    // by a bare line feed, to show that one odd line does not spoil its neighbours.
    mime.setData("text/uri-list", "# a comment\r\nfile:///tmp/caf%E9.txt\r\nfile:///tmp/ok.txt\r\n\r\nmailto:a@example.com\n");
    const ValueMap got = retrieve(mime);
    // The file without a text name is dropped entirely; it does not reappear among the URLs.
    EXPECT_EQ(got, *map({{kFilesDragDataKey, strings({"/tmp/ok.txt"})}, {kUrlsDragDataKey, strings({"mailto:a@example.com"})}}).as_map());
}

TEST_F(DragContextTest, DataThatIsNotWhatTheKeysPromiseIsRefusedOrSkipped) {
    // Three wrong shapes: a bare string, a list with one element that is not a string, and null.
    // One bad element refuses the whole list instead of being filtered out.
    for (const Value& bad : {Value("/tmp/a"), Value(Value::List{Value("/tmp/a"), Value(std::int64_t(1))}), Value()}) {
        auto mime = drag_->prepare_mime_data(*map({{kFilesDragDataKey, bad}}).as_map());
        ASSERT_FALSE(mime.has_value()) << bad.debug();
        EXPECT_EQ(mime.error().to_string(), "Invalid value: " + bad.debug() + ", expected list of strings");
    }
    EXPECT_FALSE(drag_->prepare_mime_data(*map({{kUrlsDragDataKey, Value(std::int64_t(3))}}).as_map()).has_value());

    // Fall-through data: unreadable bytes and non-maps are ignored, non-text keys skipped.
    const QString type = "private.EngineInternal.com.quillane";
    QMimeData garbage;
    garbage.setData(type, QByteArray("\x0d\x05", 2));
    garbage.setData("text/uri-list", "file:///tmp/x\r\n");
    // Undecodable private data costs only its own properties; the file from the URI list still
    // arrives.
    EXPECT_EQ(retrieve(garbage), *map({{kFilesDragDataKey, strings({"/tmp/x"})}}).as_map());
    QMimeData not_a_map;
    // This decodes without error, but a list has no keys to merge, so the result is an empty map.
    not_a_map.setData(type, encoded(strings({"a"})));
    EXPECT_EQ(retrieve(not_a_map), ValueMap());
    ValueMap mixed;
    // Only this entry is lost; its neighbour with a text key survives.
    mixed.insert(Value(std::int64_t(7)), Value("skipped"));
    mixed.insert(Value("kept"), Value(true));
    QMimeData mixed_keys;
    mixed_keys.setData(type, encoded(Value(mixed)));
    EXPECT_EQ(retrieve(mixed_keys), *map({{"kept", Value(true)}}).as_map());
    // A drag that offers none of the types is not taken.
    QMimeData text;
    text.setText("plain");
    EXPECT_FALSE(drag_->offers_registered_type(text));
}

TEST(DragOperationsTest, MasksEffectsAndEndings) {
    EXPECT_EQ(convert_operation_mask(Qt::CopyAction | Qt::MoveAction), (std::vector<DragEffect>{DragEffect::Copy, DragEffect::Move}));
    // The result has a fixed order, Copy, Link, Move, whatever order the flags are combined in.
    // TargetMoveAction shares its bit with MoveAction and adds no second Move.
    EXPECT_EQ(convert_operation_mask(Qt::MoveAction | Qt::LinkAction | Qt::CopyAction | Qt::TargetMoveAction),
              (std::vector<DragEffect>{DragEffect::Copy, DragEffect::Link, DragEffect::Move}));
    EXPECT_EQ(convert_operation_mask({}), std::vector<DragEffect>{});
    EXPECT_EQ(Qt::DropActions(operation_for_effect(DragEffect::Copy)) | operation_for_effect(DragEffect::Link),
              Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(operation_for_effect(DragEffect::None), Qt::IgnoreAction);
    EXPECT_EQ(effect_for_operation(Qt::MoveAction), DragEffect::Move);
    EXPECT_EQ(effect_for_operation(Qt::LinkAction), DragEffect::Link);
    EXPECT_EQ(effect_for_operation(Qt::CopyAction), DragEffect::Copy);
    // Only a single action maps to an effect; a combination names no one effect and gives None.
    EXPECT_EQ(effect_for_operation(Qt::CopyAction | Qt::MoveAction), DragEffect::None);
    EXPECT_EQ(effect_for_operation(Qt::IgnoreAction), DragEffect::None);
}

TEST_F(DragContextTest, EachDragStartsWithoutADecisionAndLateAnswersChangeNothing) {
    QMimeData mime;
    mime.setData("text/uri-list", "file:///tmp/x\r\n");
    const Qt::DropActions copy_or_move = Qt::CopyAction | Qt::MoveAction;

    drag_->dragging_entered(mime, {1, 1}, copy_or_move);
    // The number ties answers to one drag. Whoever asks the UI has to hand back the number that
    // was current when asking.
    const std::uint64_t first = drag_->target_session();
    EXPECT_EQ(drag_->dragging_updated(mime, {2, 2}, copy_or_move), Qt::IgnoreAction) << "no answer yet";
    // Plays the part of the UI's answer arriving between two mouse moves; the next update is the
    // first to show it.
    drag_->set_drop_operation(first, Qt::CopyAction);
    EXPECT_EQ(drag_->dragging_updated(mime, {3, 3}, copy_or_move), Qt::CopyAction);
    // The drop uses the decision already stored; it does not wait for a newer one.
    EXPECT_EQ(drag_->perform_drag_operation(mime, {3, 3}, copy_or_move), Qt::CopyAction);
    // The drop ends the drag: an answer still on its way no longer counts.
    drag_->set_drop_operation(first, Qt::MoveAction);
    // The Move answer carries the number of the finished drag, so it is ignored and the stored
    // operation stays at its reset value.
    EXPECT_EQ(drag_->drop_operation(), Qt::IgnoreAction);

    // The next drag does not inherit "Copy".
    drag_->dragging_entered(mime, {1, 1}, copy_or_move);
    const std::uint64_t second = drag_->target_session();
    EXPECT_NE(second, first);
    EXPECT_EQ(drag_->dragging_updated(mime, {2, 2}, copy_or_move), Qt::IgnoreAction);
    EXPECT_EQ(drag_->perform_drag_operation(mime, {2, 2}, copy_or_move), Qt::IgnoreAction) << "refused without an answer";

    // Leaving resets too; an effect the source does not allow is no drop.
    drag_->dragging_entered(mime, {1, 1}, Qt::CopyAction);
    // A drag is in progress here, but the number belongs to an earlier one, so the answer must not
    // leak into it.
    drag_->set_drop_operation(first, Qt::CopyAction);
    EXPECT_EQ(drag_->drop_operation(), Qt::IgnoreAction) << "an answer for an earlier drag";
    // The number is right this time, but the source allows only Copy, so the update still reports
    // no drop.
    drag_->set_drop_operation(drag_->target_session(), Qt::MoveAction);
    EXPECT_EQ(drag_->dragging_updated(mime, {2, 2}, Qt::CopyAction), Qt::IgnoreAction);
    drag_->set_drop_operation(drag_->target_session(), Qt::CopyAction);
    // The Copy just accepted is cleared by leaving, and entering again must not bring it back.
    drag_->dragging_exited();
    EXPECT_EQ(drag_->drop_operation(), Qt::IgnoreAction);
    drag_->dragging_entered(mime, {1, 1}, Qt::CopyAction);
    EXPECT_EQ(drag_->dragging_updated(mime, {2, 2}, Qt::CopyAction), Qt::IgnoreAction);
}

TEST_F(DragContextTest, ADragWithBadDataOrABadImageIsRefusedBeforeItStarts) {
    QWidget view;
    DragRequest request;
    // A valid image: 2 rows of 8 bytes need exactly the 16 given. The refusal below can therefore
    // come only from the data.
    request.image = ImageData{2, 2, 8, Bytes(16, 0xff)};
    request.rect = Rect{0, 0, 2, 2};
    request.allowed_effects = {DragEffect::Copy};
    request.data.properties = *map({{kFilesDragDataKey, Value("/tmp/not-a-list")}}).as_map();
    auto refused = drag_->start_drag(request, &view, {1, 1});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), Error::Kind::Value);

    // With the data now empty and acceptable, only the image can cause the refusals that follow.
    request.data.properties = {};
    // In turn: 15 bytes where 2 rows of 8 need 16; rows of 7 bytes where 2 pixels of 4 bytes need
    // 8; no width; and 65536 rows of 262144 bytes. That last product is 2^34, which wraps to 0 in
    // 32 bits, so a size check in that width would accept the 4 bytes.
    for (const ImageData& image : {ImageData{2, 2, 8, Bytes(15, 0)}, ImageData{2, 2, 7, Bytes(64, 0)}, ImageData{0, 2, 8, Bytes()},
                                   ImageData{65536, 65536, 262144, Bytes(4, 0)}}) {
        request.image = image;
        auto bad = drag_->start_drag(request, &view, {1, 1});
        ASSERT_FALSE(bad.has_value()) << image.width << "x" << image.height;
        EXPECT_EQ(bad.error().kind(), Error::Kind::Value);
    }
    // A refusal must leave no drag marked as running, or later ones would be affected.
    EXPECT_FALSE(drag_->dragging());
}

// The window's UI program answers "DragDriver.draggingUpdated" with the envelope it is given.
struct DropTargetProgram {
    kit::BasicMessageChannel dispatcher;
    Value answer;
    std::vector<std::string> calls;

    // The handler captures `this`, so the object must stay at one address and live as long as the
    // channel can deliver; the test holds it through a shared pointer.
    explicit DropTargetProgram(kit::BinaryMessenger& messenger) : dispatcher(messenger, kWindowDispatcherChannel) {
        dispatcher.setMessageHandler([this](Value message) -> QCoro::Task<Value> {
            const ValueMap* m = message.as_map();
            // Messages that carry a source window, or are no map at all, get a null reply and are
            // not recorded, so they cannot disturb the counts the test waits on.
            if (!m || m->find_key("sourceWindowHandle")) co_return Value();
            calls.push_back(*m->find_key("method")->as_string());
            // `answer` is read when the message arrives, so a test has to set it before triggering
            // the update. Other methods get a success envelope with a null result.
            co_return calls.back() == "DragDriver.draggingUpdated" ? answer : map({{"result", Value()}});
        });
    }
};

TEST(WindowDragTest, TheUiProgramsAnswerBecomesTheDropOperation) {
    testing::ShellFixture shell;
    std::shared_ptr<DropTargetProgram> program;
    shell.options.engine_entrypoint = [&](kit::EngineInstance& engine) {
        program = std::make_shared<DropTargetProgram>(engine.uiMessenger());
        // Shares ownership with the engine, so the handler stays valid while that engine can still
        // send messages.
        engine.keepAlive(program);
    };
    ContextRef& context = shell.make_context();
    auto handle = context->window_manager.borrow_mut()->create_window(Value(), std::nullopt);
    ASSERT_TRUE(handle.has_value());
    // The entrypoint has not necessarily run when create_window returns, so the test waits for the
    // program before using it.
    ASSERT_TRUE(pump_until([&] { return program != nullptr; }));
    DragContext* drag = context->window_manager.borrow()->get_window(*handle)->platform_window->drag_context();
    ASSERT_NE(drag, nullptr);

    QMimeData mime;
    mime.setData("text/uri-list", "file:///tmp/x\r\n");
    struct Case {
        const char* name;
        Value answer;
        Qt::DropAction expected;
    };
    // All cases run within one drag, so their order matters: the failure row expects Move only
    // because the row before it set Move, and an error reply leaves the stored operation alone.
    const Case cases[] = {
        {"copy", map({{"result", map({{"effect", Value("Copy")}})}}), Qt::CopyAction},
        {"effect names are case-sensitive: none", map({{"result", map({{"effect", Value("copy")}})}}), Qt::IgnoreAction},
        {"move", map({{"result", map({{"effect", Value("Move")}})}}), Qt::MoveAction},
        {"a failure leaves the operation", map({{"code", Value("busy")}, {"message", Value()}, {"details", Value()}}), Qt::MoveAction},
    };
    drag->dragging_entered(mime, {5, 5}, Qt::CopyAction | Qt::MoveAction);
    for (const Case& c : cases) {
        program->answer = c.answer;
        // Taken before the update, so that only a call caused by this case ends the wait.
        const std::size_t before = program->calls.size();
        (void)drag->dragging_updated(mime, {6, 6}, Qt::CopyAction | Qt::MoveAction);
        ASSERT_TRUE(pump_until([&] { return program->calls.size() > before; })) << c.name;
        // The call is recorded before its reply travels back. The condition never holds, so this
        // keeps events flowing for the full wait and lets the reply reach the drag context.
        pump_until([] { return false; }, 50);
        EXPECT_EQ(drag->drop_operation(), c.expected) << c.name;
    }
    drag->dragging_exited();
    ASSERT_TRUE(pump_until([&] { return program->calls.back() == "DragDriver.draggingExited"; }));

    // No press in the window: no drag.
    auto* window = context->window_manager.borrow()->get_window(*handle).get();
    // Image, rectangle and effect are all valid, which leaves the missing mouse press as the
    // reason for the refusal.
    DragRequest request{ImageData{1, 1, 4, Bytes(4, 0)}, Rect{0, 0, 1, 1}, {DragEffect::Copy}, {}};
    auto started = window->platform_window->begin_drag_session(request);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), Error::platform(PlatformError::no_event_found()));
}

}  // namespace
}  // namespace panecraft
