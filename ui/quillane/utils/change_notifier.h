#pragma once

#include "ui/zyn_utils/change_notifier.h"

namespace quillane {

// The notifiers live with the other foundation utilities; the app's code names them here.
using zyn::ChangeNotifier;
using zyn::DisposeAwareChangeNotifier;
using zyn::SimpleNotifier;

}  // namespace quillane
