#include "host/panecraft/shell/api_model.h"

// The one instance of each record mapping the header declares extern.
PANECRAFT_INSTANTIATE_RECORD(panecraft::HotKeyHandle);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemHandle);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuItemRole);
PANECRAFT_INSTANTIATE_RECORD(panecraft::CheckStatus);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuRole);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemActionType);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Accelerator);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuItem);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Menu);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuCreateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuDestroyRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::SetMenuRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuAction);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuOpen);
PANECRAFT_INSTANTIATE_RECORD(panecraft::HotKeyCreateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::HotKeyDestroyRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::HotKeyPressed);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Key);
PANECRAFT_INSTANTIATE_RECORD(panecraft::KeyboardMap);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Screen);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemCreateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemDestroyRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemGetGeometryRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemGetScreenIdRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemSetImageRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemSetHintRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemSetHighlightedRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemShowMenuRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::StatusItemAction);
