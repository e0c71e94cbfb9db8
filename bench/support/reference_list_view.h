#pragma once

// The QListView that list benchmarks hold their lists against: the given model and delegate,
// no frame, per-pixel scrolling with rows of their own heights (unless uniform), shown at the
// size given with its one-time layout done, at the top.

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QScrollBar>

namespace bench {

inline void prepareReferenceListView(QListView& view, QAbstractItemModel* model, QAbstractItemDelegate* delegate, int width, int height,
                                     bool uniformItemSizes = false) {
    view.setModel(model);
    view.setItemDelegate(delegate);
    view.setUniformItemSizes(uniformItemSizes);
    if (!uniformItemSizes) view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(width, height);
    view.show();
    view.doItemsLayout();
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(0);
}

}  // namespace bench
