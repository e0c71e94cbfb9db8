#pragma once

#include <QWidget>

namespace zyn::detail {

// The wrappers of this folder hold one child that fills them.
inline void adopt(QWidget* host, QWidget* child) {
    if (!child) return;
    child->setParent(host);
    child->show();
}
inline void fill(QWidget* host, QWidget* child) {
    if (child) child->setGeometry(host->rect());
}

}  // namespace zyn::detail
