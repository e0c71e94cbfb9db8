#pragma once

// The cover of one list, for the home's cover view model while the list's page shows: the list's
// own cover as the device stores it (a built-in cover or a photo chosen for it, on every device
// the list reaches), a built-in cover chosen for it, and a picked file uploaded as its cover.

#include "ui/quillane/ui/common/cover_image/cover_image_by_id_delegate.h"

namespace quillane {

class DIContainer;

// The list's use cases for the delegate by id, the list's id its owner's.
CoverImageByIdDelegate::Services documentCoverImageServices(DIContainer& container);

}  // namespace quillane
