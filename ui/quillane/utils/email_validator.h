#pragma once

// The e-mail syntax check: a local part of dot-separated atoms or a quoted string, "@", then a
// domain of dot-separated labels or a bracketed address literal; at most 254 characters in all
// and at most 64 before the "@".
#include <QString>

namespace quillane {

bool isValidEmail(const QString& text);

}  // namespace quillane
