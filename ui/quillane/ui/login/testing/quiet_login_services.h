#pragma once

// Sign-in services that succeed and do nothing, with deep links from `links`: the screens'
// tests and previews replace the calls they look at.
#include "ui/quillane/ui/login/login_view_model.h"

namespace quillane::testing {

LoginServices quietLoginServices(kit::Stream<QUrl> links);

}  // namespace quillane::testing
