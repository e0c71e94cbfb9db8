// The shell on a real X server: files and private data dragged from one window to another.
#include "host/panecraft/shell/tests/x11_session_support.h"

namespace panecraft {
namespace {

using namespace x11_session;

// Shows a window with its content at (x, y) and the given size.
QWidget* show_window(const ContextRef& context, WindowHandle window, Program* program, Rect content) {
    WindowGeometryRequest request;
    request.geometry.content_origin = Point{content.x, content.y};
    request.geometry.content_size = Size{content.width, content.height};
    request.preference = GeometryPreference::PreferContent;
    program->call(window.value, "Window.setGeometry", to_value(request));
    program->call(window.value, "Window.readyToShow");
    program->call(window.value, "Window.show");
    QWidget* widget = context->window_manager.borrow()->get_platform_window(window);
    wait_until([&] { return widget->isVisible() && widget->geometry() == QRect(int(content.x), int(content.y), int(content.width), int(content.height)); });
    return widget;
}

TEST_F(X11SessionTest, FilesAndPrivateDataDraggedFromOneWindowToAnother) {
    auto source_opened = open_main_window();
    const WindowHandle source = source_opened.first;
    Program* const source_program = source_opened.second;
    auto target_opened = open_main_window();
    const WindowHandle target = target_opened.first;
    Program* const target_program = target_opened.second;
    ASSERT_NE(source_program, target_program);
    QWidget* source_widget = show_window(*context_, source, source_program, Rect{100, 100, 300, 200});
    QWidget* target_widget = show_window(*context_, target, target_program, Rect{600, 100, 300, 200});
    ASSERT_TRUE(source_widget->isVisible() && target_widget->isVisible());
    DragContext* source_drag = (*context_)->window_manager.borrow()->get_window(source)->platform_window->drag_context();
    DragContext* target_drag = (*context_)->window_manager.borrow()->get_window(target)->platform_window->drag_context();
    target_program->drop_effect = DragEffect::Copy;

    // The press that the drag continues.
    ASSERT_TRUE(xdotool({"mousemove", "250", "200", "mousedown", "1"}));
    ASSERT_TRUE(wait_until([] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }));

    DragRequest request;
    request.image = ImageData{8, 8, 32, Bytes(8 * 32, 0xff)};
    request.rect = Rect{146, 96, 8, 8};
    request.allowed_effects = {DragEffect::Copy, DragEffect::Move};
    request.data.properties = *map({{kFilesDragDataKey, Value(Value::List{Value("/tmp/quillane drag/a.txt"),
                                                                          Value("/tmp/quillane drag/\xc3\xbc.txt")})},
                                    {kUrlsDragDataKey, Value(Value::List{Value("https://example.com/list?id=7")})},
                                    {"task", map({{"id", Value(std::int64_t(7))}, {"title", Value("Plan")}})}})
                                    .as_map();

    // Qt runs the drag in a loop of its own: the pointer is moved from inside it, one step once
    // the shell has seen the previous one.
    int step = 0;
    std::size_t updates_seen = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const std::size_t updates = target_program->calls_of("DragDriver.draggingUpdated").size();
        if (step == 0 && source_drag->dragging()) {
            xdotool({"mousemove", "700", "180"});
            step = 1;
        } else if (step == 1 && updates > 0 && target_drag->drop_operation() == Qt::CopyAction) {
            // The target's answer has arrived: the next position is answered with it.
            updates_seen = updates;
            xdotool({"mousemove", "722", "192"});
            step = 2;
        } else if (step == 2 && updates > updates_seen) {
            step = 3;
        } else if (step == 3) {
            xdotool({"mouseup", "1"});
            step = 4;
        }
    });
    driver.start(20);
    auto answer = source_program->send(source.value, "DragSource.beginDragSession", to_value(request), kDragSourceInnerChannel);
    const bool ended = wait_until([&] { return !source_program->calls_of("DragSource.dragSessionEnded").empty(); }, 20000);
    driver.stop();
    if (step < 4) xdotool({"mouseup", "1"});
    ASSERT_TRUE(ended) << "step " << step;
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, map({{"result", Value()}}));

    const auto ended_calls = source_program->calls_of("DragSource.dragSessionEnded");
    EXPECT_EQ(ended_calls[0]->arguments, Value("Copy"));
    EXPECT_EQ(ended_calls[0]->channel, kDragSourceInnerChannel);
    const auto drops = target_program->calls_of("DragDriver.performDrop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->channel, kDropTargetInnerChannel);
    const auto info = from_value<DraggingInfo>(drops[0]->arguments);
    ASSERT_TRUE(info.has_value()) << drops[0]->arguments.debug();
    // The target gets the same keys back: files and URLs through the URI list, the rest through
    // the shell's own type.
    EXPECT_EQ(info->data, request.data);
    EXPECT_EQ(info->allowed_effects, (std::vector<DragEffect>{DragEffect::Copy, DragEffect::Move}));
    EXPECT_EQ(info->location, (Point{122, 92}));
    EXPECT_TRUE(source_program->calls_of("DragDriver.performDrop").empty());
    // The decision ended with the drop.
    EXPECT_EQ(target_drag->drop_operation(), Qt::IgnoreAction);
}

}  // namespace
}  // namespace panecraft
