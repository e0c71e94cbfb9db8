// The sidebar domain's sync engine and send job, compiled once.
#include "ui/quillane/business_logic/sidebar/sidebar_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::SidebarEvent);
