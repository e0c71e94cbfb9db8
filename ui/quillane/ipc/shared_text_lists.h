#pragma once

#include <QStringList>

namespace quillane {

// One copy of the texts of equal long lists read from IPC arguments: a page's watches ask the
// helper with the same thousands of ids (an Inbox of 10,000 tasks, for each of its four
// watches), and each watch keeps the ids it reads (its query's parameters, a set of them). A list
// of 1,000 texts or more that equals one read before and still held comes back as that list, so
// every watch shares its strings; a shorter one comes back as given. A list is let go once no one
// but this table holds its texts: looked for at each list read and at each
// releaseUnheldTextLists(), which the server calls as a stream ends. Safe from any thread.
QStringList sharedTextList(QStringList texts);

// Lets go of the lists whose texts only the table still holds; the number of lists it keeps.
int releaseUnheldTextLists();

// The number of lists the table keeps, none let go.
int keptTextLists();

}  // namespace quillane
