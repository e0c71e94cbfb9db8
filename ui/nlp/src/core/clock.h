#pragma once

#include <QDateTime>

namespace nlp {

// The current local time of the injectable clock of the current context.
QDateTime currentLocalTime();

}  // namespace nlp
