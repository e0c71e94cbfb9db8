#pragma once

// A divider: its variant's two pictures from the design assets (the left piece 112 x 32, the
// right one stretched from 110 to the end), tinted with its colour, 6 above and below.

#include "kit/editor/view/component_builder.h"

#include <QString>

#include <functional>

namespace quillane {

// The asset of a variant's piece (":/zyn_design/assets/dividers/divider_left_<v>.svg").
QString dividerAsset(bool left, int variant);

// Dividers drawn in their colour and variant (out of range: 0, reported once per line).
kit::editor::ComponentBuilderPtr dividerComponentBuilder(bool dark, std::function<void(QString message)> reportInvalid);

}  // namespace quillane
