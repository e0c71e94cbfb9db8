/*
 * Gives the delta tests readable failure output and short attribute maps.
 */
#pragma once

#include "kit/delta/delta.h"

#include <ostream>

namespace kit {

// GoogleTest finds this by argument-dependent lookup, so it must stay in Delta's namespace.
inline void PrintTo(const Delta& delta, std::ostream* out) { *out << delta.toString().toStdString(); }

// Attribute maps for the tables.
inline DeltaAttributes bold() { return {{QStringLiteral("bold"), true}}; }
inline DeltaAttributes italic() { return {{QStringLiteral("italic"), true}}; }
inline DeltaAttributes noBold() { return {{QStringLiteral("bold"), nullptr}}; }

}  // namespace kit
