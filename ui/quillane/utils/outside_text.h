#pragma once

// Text another user or program wrote, made safe to show or to name a file with.

#include <QString>

namespace quillane {

// Whether a character is a control (C0, DEL, C1; NUL among them) or one of the marks and
// overrides that turn text around (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069): an
// "invoice\u202Egpj.exe" would read as "invoiceexe.jpg".
bool isHiddenOrTurningCharacter(char32_t c);

}  // namespace quillane
