/*
 * Expands the sync domain's instantiation macro with UpdateEvent as event type.
 */
#include "ui/quillane/business_logic/updates/update_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::UpdateEvent);
