/*
 * Checks the stored bodies one after another and deletes those that validation refuses, then sends
 * a single warning with their count. call() decides just whether the work runs inside a database
 * transaction; repair() does the reading, deleting and reporting either way.
 */
#include "ui/quillane/business_logic/delta_documents/clear_invalid_persisted_delta_documents_use_case.h"

#include "kit/async/exception.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

ClearInvalidPersistedDeltaDocumentsUseCase::ClearInvalidPersistedDeltaDocumentsUseCase(
    std::shared_ptr<DeltaDocumentsRepository> repository, ZynDatabase* database, std::shared_ptr<ErrorReportingService> errorReporting)
    : repository_(std::move(repository)), database_(database), errorReporting_(std::move(errorReporting)) {}

QCoro::Task<> ClearInvalidPersistedDeltaDocumentsUseCase::call() {
    if (database_ == nullptr) {
        co_await repair();
        co_return;
    }
    co_await database_->sql().awaitingTransaction([this]() -> QCoro::Task<> { co_await repair(); });
}

QCoro::Task<> ClearInvalidPersistedDeltaDocumentsUseCase::repair() {
    auto& logger = clearInvalidPersistedDeltaDocumentsUseCaseLogger();
    const auto bodies = co_await repository_->getAll();
    logger.info(QStringLiteral("Delta document repair started: found %1 delta documents").arg(bodies.size()));
    int repaired = 0;
    for (const auto& body : bodies) {
        // A valid body leaves the iteration at the continue. A kit::Exception marks it as invalid
        // and falls through the empty handler, because co_await is not allowed inside a catch
        // block; an exception of another type ends the repair.
        try {
            DeltaDocument::validateDeltaDocument(body.contents);
            continue;
        } catch (const kit::Exception&) {
        }
        // Checked for refused bodies alone, so a valid body with another parent type passes. The
        // throw leaves the loop: later bodies stay unexamined and no summary is sent.
        if (body.parentType != QLatin1String("document") && body.parentType != QLatin1String("task")) {
            throw kit::ArgumentError(body.parentType, QStringLiteral("parentType"), QStringLiteral("Invalid parentType: ") + body.parentType);
        }
        const DocumentIdentifier identifier = body.parentType == QLatin1String("document") ? DocumentIdentifier::document(body.parentId)
                                                                                             : DocumentIdentifier::task(body.parentId);
        co_await repository_->deleteByIdentifier(identifier);
        const QString message = QStringLiteral("Delta document repair: deleted invalid delta document for ") + identifier.toString();
        logger.warning(message);
        if (errorReporting_) errorReporting_->leaveBreadcrumb(message, QStringLiteral("ClearInvalidPersistedDeltaDocumentsUseCase"));
        ++repaired;
    }
    logger.info(QStringLiteral("Delta document repair finished: repaired %1 documents").arg(repaired));
    // With 5 bodies of which 2 are refused, two breadcrumbs precede one warning that says 2. The
    // fingerprint stays constant while the count in the text varies.
    if (repaired > 0 && errorReporting_) {
        const QString warning = QStringLiteral("Delta documents repair: repaired %1 documents").arg(repaired);
        const QStringList fingerprint{QStringLiteral("ClearInvalidPersistedDeltaDocumentsUseCase")};
        co_await errorReporting_->logWarning(warning, fingerprint);
    }
}

}  // namespace quillane
