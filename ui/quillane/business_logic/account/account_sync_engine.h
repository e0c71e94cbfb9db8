#pragma once

#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

// The account's sync engine and its send job, compiled once, in account_sync_engine.cpp. A file
// that makes the engine includes this header.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::AccountEvent);
