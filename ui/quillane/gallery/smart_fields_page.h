#pragma once

namespace quillane::gallery {

// The "smartfields" page: title fields with their popovers (a mention, a label, a due date, a
// repetition, a declined due date), the chat input with a kept mention, the pill search field
// and an auto-styled message.
void addSmartFieldsPage();

}  // namespace quillane::gallery
