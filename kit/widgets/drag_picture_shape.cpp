/*
 * Masks the window of a running drag picture when no compositing manager owns the X screen. The
 * constructor queues the search for that window and the destructor lifts the mask; both work on
 * one shared state, which the queued call holds only weakly.
 */
#include "kit/widgets/drag_picture_shape.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainterPath>
#include <QPolygon>
#include <QRectF>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kit {

bool compositingManagerRunning() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return true;
    // The screen number of the display name ("host:display.screen"), 0 without one.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // The dot is searched from the last colon on, so dots in a host name are ignored:
    // "my.host:0.1" gives screen 1 and "my.host:0" keeps 0.
    if (const qsizetype colon = display.lastIndexOf(':'); colon >= 0) {
        if (const qsizetype dot = display.indexOf('.', colon); dot >= 0) screen = display.mid(dot + 1).toInt();
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_connection_t* connection = x11->connection();
    const auto atomCookie = xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.constData());
    // xcb hands over replies allocated with malloc, so the caller must release them with free; a
    // failed request yields null.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom) return false;
    const auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool DragPictureShape::needed() { return !compositingManagerRunning(); }

QRegion DragPictureShape::roundedOutline(QSize size, double radius) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), QSizeF(size)), radius, radius);
    // A region has whole-pixel edges, so the curve is flattened and its points rounded.
    return QRegion(outline.toFillPolygon().toPolygon());
}

DragPictureShape::DragPictureShape(QRegion shape) {
    // An empty state_ tells the destructor that there is nothing to undo.
    if (!needed() || !qApp) return;
    state_ = std::make_shared<State>();
    state_->shape = std::move(shape);
    // The queued call may run after this object is gone, so it captures no `this`, and the weak
    // pointer then fails to lock.
    std::weak_ptr<State> weak = state_;
    // `QDrag::exec` shows the picture's window before it runs its loop, which then calls this.
    QMetaObject::invokeMethod(qApp, [weak] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->ended) return;
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (!window->isVisible() || qstrcmp(window->metaObject()->className(), "QShapedPixmapWindow") != 0) continue;
            state->window = window;
            window->setMask(state->shape);
            return;
        }
    }, Qt::QueuedConnection);
}

DragPictureShape::~DragPictureShape() {
    if (!state_) return;
    state_->ended = true;
    // The QPointer is null if no window was found or it has since been destroyed; an empty region
    // removes the mask.
    if (state_->window) state_->window->setMask(QRegion());
}

}  // namespace kit
