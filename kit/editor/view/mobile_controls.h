#pragma once

#include <functional>

class QWidget;

namespace kit::editor {

// The controls controllers of the phone platforms (their own caret, handles and a floating
// toolbar). The desktop shows none: the types exist so that views made for every platform
// build here; they hold their toolbar builder and do nothing with it.
struct AndroidControlsController {
    std::function<QWidget*(QWidget* parent)> toolbarBuilder;
};

struct IosControlsController {
    std::function<QWidget*(QWidget* parent)> toolbarBuilder;
};

}  // namespace kit::editor
