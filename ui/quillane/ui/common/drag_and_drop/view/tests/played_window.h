#pragma once

// A window of the played native side's engine on a fake clock, for the drop views' tests: the
// drop and drag channels served, the window as the engine's root, and a task's drag as the native
// side reports it.

#include "kit/async/fake_clock.h"
#include "kit/engine/root_window.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace quillane::testing {

class PlayedWindowTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    zyn::testing::NativeSide native;
    QWidget window;

    void prepare(int width, int height) {
        native.serve(zyn::kDropManagerChannel);
        native.serve(zyn::kDragManagerChannel);
        window.resize(width, height);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        kit::rootWindowOf(native.engine()).widget = &window;
    }
    // Shown, with the engine's drop context made (on a later pass) before the first event.
    void showWindow() {
        window.show();
        QApplication::processEvents();
        zyn::testing::NativeSide::settle();
    }
    void TearDown() override { zyn::testing::NativeSide::settle(); }

    // A drag of task `taskId` at a window position, allowing move.
    static zyn::DropEvent taskDrag(QPointF at, std::int64_t session, const QString& taskId) {
        zyn::DropEvent event;
        event.sessionId = session;
        event.locationInView = at;
        event.allowedOperations = {DropOperation::move};
        zyn::DropItem item;
        item.itemId = 1;
        item.localData = DragItemFactory::make(LocalDragData::task(TaskLocation::task(QStringLiteral("list")), taskId)).localData;
        event.items.push_back(item);
        return event;
    }
    zyn::dnd::DropRegistry& registry() { return zyn::dnd::DropRegistry::of(native.engine()); }
};

}  // namespace quillane::testing
