#pragma once

#include "ui/quillane/business_logic/boxes/box_values.h"

#include <QHash>
#include <QString>

#include <cstddef>

namespace quillane {

// The task list of a box. Only the inbox has one, so every value stands for the same list:
// all compare equal and hash as the text "inbox".
struct BoxTaskList {
    BoxIdentifier box = BoxIdentifier::inbox;

    friend bool operator==(const BoxTaskList&, const BoxTaskList&) { return true; }
    std::size_t hash() const { return qHash(QStringLiteral("inbox")); }
};

}  // namespace quillane
