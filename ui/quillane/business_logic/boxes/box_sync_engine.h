#pragma once

#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

// The boxes' sync engine and its send job, compiled once, in box_sync_engine.cpp. A file that
// makes the engine includes this header; the use cases only call it (sync_engine.h).
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::BoxEvent);
