#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cstdint>
#include <map>

#include <QMenu>

namespace quillane::plugins {

class NativeEngine;

// "MenuManager": registered menu trees shown as QMenus. A menu pops up (never exec, which would
// nest an event loop); the reply to "showContextMenu" is sent a pass after it hid, after the
// chosen action's "onAction".
class NativeContextMenus {
public:
    explicit NativeContextMenus(NativeEngine& engine);
    ~NativeContextMenus();

    // The menu last shown, while it is open (for tests and screenshots).
    QMenu* openMenu() const { return open_; }
    std::size_t registeredMenus() const { return menus_.size(); }

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> show(std::int64_t handle, double x, double y);
    void fill(QMenu& menu, const panecraft::Value& children);

    NativeEngine& engine_;
    bool contextMade_ = false;
    std::map<std::int64_t, panecraft::Value> menus_;
    std::int64_t nextHandle_ = 1;
    QPointer<QMenu> open_;
};

}  // namespace quillane::plugins
