#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QWidget>

#include <optional>

namespace quillane {

// A remote picture (an integration's icon, an account's photo) drawn in a circle `size` across,
// through the engine's image cache; while it loads, or when it cannot, the mark in a filled circle.
QWidget* makeCircleImage(const std::optional<QString>& url, double size, const zyn::QuillaneIconData& placeholderIcon, QWidget* parent);

}  // namespace quillane
