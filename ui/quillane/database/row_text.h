#pragma once

#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/user.h"

#include <QString>

namespace quillane {

// A row's toString() text appended straight to a longer text, for rows logged by the thousand:
// no text of its own is made for each row.
void appendRowText(QString& out, const User& row);
void appendRowText(QString& out, const CollaboratorTeam& row);

}  // namespace quillane
