#pragma once

#include "kit/async/exception.h"

namespace kit {

// An operation this implementation does not offer at all (for example a write that does not
// cross the IPC: "updateTask() is not supported over IPC").
class UnsupportedError : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override;
};

// An operation that has no implementation here (it may have one in another form of the same
// interface); the message may be empty.
class UnimplementedError : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override;
};

}  // namespace kit
