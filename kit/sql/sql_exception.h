#pragma once

#include "kit/async/exception.h"

#include <QString>

namespace kit {

// A failure reported by SQLite or by the SQL layer itself. code() is SQLite's extended result
// code, or 0 for failures of the layer (a missing column, a NULL where a value is required).
class SqlException : public Exception {
public:
    explicit SqlException(const QString& message, int code = 0);

    int code() const { return code_; }
    QString typeName() const override;

private:
    int code_;
};

}  // namespace kit
