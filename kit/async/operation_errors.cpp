/*
 * Supplies the type names that describeException() puts before these errors' messages.
 */
#include "kit/async/operation_errors.h"

namespace kit {

QString UnsupportedError::typeName() const { return QStringLiteral("UnsupportedError"); }

QString UnimplementedError::typeName() const { return QStringLiteral("UnimplementedError"); }

}  // namespace kit
