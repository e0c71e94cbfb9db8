// The one instance of the sync engine and the send job for the tests' event union; the tests
// that include sync_fixture.h use it instead of compiling their coroutines again.
#include "ui/quillane/business_logic/event_sourcing/tests/test_event.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::testing::TestEvent);
