#pragma once

#include "kit/codec/shared_bytes.h"

#include <memory>

namespace quillane {

// The encoded arguments a reconnecting stream keeps to listen again, one copy for every live
// stream whose arguments are the same bytes: a page's watches often listen with the same long
// list of ids (10,000 of them, about half a megabyte encoded, for each of four watches). Arguments
// below a few kilobytes are kept as given. A copy goes when the last stream that holds it does.
// Safe from any thread.
std::shared_ptr<const panecraft::Bytes> sharedStreamArguments(panecraft::Bytes encoded);

}  // namespace quillane
