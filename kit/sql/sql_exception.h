#pragma once

#include <QString>

#include <stdexcept>

namespace kit {

// A failure reported by SQLite or by the SQL layer itself. code() is SQLite's extended result
// code, or 0 for failures of the layer (a missing column, a NULL where a value is required).
class SqlException : public std::runtime_error {
public:
    SqlException(const QString& message, int code = 0);

    int code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }
    virtual const char* typeName() const { return "SqlException"; }

private:
    int code_;
};

}  // namespace kit
