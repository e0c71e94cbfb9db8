#pragma once

#include "kit/editor/model/edit_event.h"

namespace kit::editor {

// Something the editor's commands change (the document, the composer, a plug-in's state). The
// editor brackets every transaction: onTransactionStart before the first command, then either
// rollBackTransaction (a command failed: restore the state as it was at the start, notify
// nobody) or onTransactionEnd with the transaction's change list. An Editable without state
// of its own serves as a placeholder entry of the edit context.
class Editable {
public:
    virtual ~Editable() = default;
    virtual void onTransactionStart() {}
    virtual void rollBackTransaction() {}
    virtual void onTransactionEnd(const EditEvents& events) { (void)events; }
};

}  // namespace kit::editor
