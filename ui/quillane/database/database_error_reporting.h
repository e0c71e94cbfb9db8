#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace quillane {

// What the database reports about its migrations: the part of the error-reporting service it
// uses. The error-reporting service of the sync core implements it.
class DatabaseErrorReporting {
public:
    virtual ~DatabaseErrorReporting() = default;
    virtual void addBreadcrumb(const QString& message, const QString& category) = 0;
    virtual void logWarning(const QString& message, const QStringList& fingerprint) = 0;
    virtual void logException(std::exception_ptr error, const QString& stackTrace) = 0;
};

}  // namespace quillane
