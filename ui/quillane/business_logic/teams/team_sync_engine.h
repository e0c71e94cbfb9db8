#pragma once

#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/teams/team_event.h"

// The team's sync engine and its send job, compiled once, in team_sync_engine.cpp. A file
// that makes the engine includes this header.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::TeamEvent);
