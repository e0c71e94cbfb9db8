#pragma once

// A rounded drag picture on an X screen without a compositing manager. Qt's drag shows its
// picture in a window of its own; where nothing blends windows, that window fills the picture's
// clear pixels with the palette's base colour, so a card with rounded corners shows light square
// ones over a dark list. `DragPictureShape` cuts that window to the card's outline while the drag
// runs.

#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWindow>

#include <memory>

namespace kit {

// Whether a compositing manager owns the X screen's "_NET_WM_CM_S<n>" selection; true off X11,
// where there is nothing to shape.
bool compositingManagerRunning();

// Made just before `QDrag::exec`: once the drag's picture window shows (in the drag's own event
// loop) it is cut to `shape` (the picture's logical pixels), and the cut is taken away again when
// this goes, as Qt may show the next drag's picture in the same window. Nothing is done where a
// compositing manager runs (the picture's clear pixels show what is behind).
class DragPictureShape {
public:
    explicit DragPictureShape(QRegion shape);
    ~DragPictureShape();
    DragPictureShape(const DragPictureShape&) = delete;
    DragPictureShape& operator=(const DragPictureShape&) = delete;

    // Whether the picture needs a shape here (no compositing manager): a picture made for a cut
    // window is opaque up to its outline.
    static bool needed();
    // The region of a rectangle of `size` with corners rounded by `radius`, for a card's outline.
    static QRegion roundedOutline(QSize size, double radius);

private:
    struct State {
        QRegion shape;
        QPointer<QWindow> window;
        bool ended = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kit
