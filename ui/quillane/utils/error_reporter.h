#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace quillane {

// Reports errors to every configured reporter; callers do not wait for the report.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // `fingerprint` groups like reports.
    virtual void logException(std::exception_ptr error, const QString& stackTrace,
                              const QStringList& fingerprint) = 0;
};

}  // namespace quillane
