// The precompiled header of the ui/quillane folders whose files nearly all read or write JSON
// (they set QUILLANE_JSON_PCH; cmake/QuillaneHelpers.cmake): kit/pch/base.h, nlohmann/json and
// the database, SQL, IPC, value, engine, date and error headers that many of their files
// include. It holds only headers that every folder of ui/quillane may include (kit/, ui/zyn_,
// ui/quillane/{utils,database,ipc}), so any ui/quillane target may reuse it; nothing outside
// ui/quillane does.
#pragma once

#include "kit/pch/base.h"

#include <nlohmann/json.hpp>

#include "kit/async/stream_controller.h"
#include "kit/async/stream_operators.h"
#include "kit/codec/value.h"
#include "kit/engine/engine_instance.h"
#include "kit/sql/sql_database.h"
#include "kit/sql/sql_row.h"
#include "kit/sql/sql_watch.h"
#include "kit/sql/table_update.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/utils/error_reporter.h"
#include "ui/zyn_utils/date_converters.h"
#include "ui/zyn_utils/utc_date_time.h"
