/*
 * An in-memory error reporting service with all its bodies in the class, so including the header
 * is enough to use it. Each call adds to the public vector of its kind or, for init, to a count,
 * and the test reads these directly once its calls are done. Arguments are taken by value and
 * moved into place, so the entries do not depend on the caller's objects.
 */
#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <vector>

namespace quillane::testing {

// Keeps everything it is told, for tests to read back.
class RecordingErrorReportingService final : public ErrorReportingService {
public:
    struct Report {
        QString exception;  // kit::describeException of the error
        QString stackTrace;
        QStringList fingerprint;
    };
    std::vector<Breadcrumb> breadcrumbs;
    std::vector<Report> reports;
    std::vector<std::pair<QString, QStringList>> warnings;
    // Key and value in call order; a repeated key adds a second entry and does not replace the
    // first.
    std::vector<std::pair<QString, kit::Json>> contexts;
    std::vector<std::optional<QString>> users;  // nullopt for a clear
    // Counts calls, so a test can tell a repeated init from a single one.
    int inits = 0;

    QCoro::Task<> init() override {
        ++inits;
        co_return;
    }
    QCoro::Task<> setUserIdentifier(QString identifier) override {
        users.emplace_back(std::move(identifier));
        co_return;
    }
    QCoro::Task<> clearUserIdentifier() override {
        users.emplace_back(std::nullopt);
        co_return;
    }
    QCoro::Task<> setContext(QString key, kit::Json value) override {
        contexts.emplace_back(std::move(key), std::move(value));
        co_return;
    }
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override {
        breadcrumbs.push_back(std::move(breadcrumb));
        co_return;
    }
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint) override {
        // The exception is turned into text at once, so a test compares strings and need not
        // rethrow anything.
        reports.push_back({kit::describeException(error), std::move(stackTrace), std::move(fingerprint)});
        co_return;
    }
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override {
        warnings.emplace_back(std::move(message), std::move(fingerprint));
        co_return;
    }
};

}  // namespace quillane::testing
