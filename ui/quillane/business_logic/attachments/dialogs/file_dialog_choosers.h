#pragma once

#include "ui/quillane/business_logic/attachments/services/attachment_download_service.h"
#include "ui/quillane/business_logic/attachments/services/file_selector_service.h"

namespace quillane {

// The system's open dialog for one file (images only for FileType::image).
OpenFileChooser systemOpenFileChooser();
// The system's save dialog, proposing the suggested name in the downloads folder.
SaveFileChooser systemSaveFileChooser();

// The open dialog's name filter for a type: "images (*.jpg *.jpeg ...)", or none for any file.
QString openFileFilter(FileType type);

}  // namespace quillane
