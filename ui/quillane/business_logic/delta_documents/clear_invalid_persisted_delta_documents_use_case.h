#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class DeltaDocumentsRepository;
class ErrorReportingService;
class ZynDatabase;

// Deletes every stored body that is not a valid delta document (operations other than inserts,
// or a node id that closes more than one line), all in one transaction when a database is given.
class ClearInvalidPersistedDeltaDocumentsUseCase {
public:
    ClearInvalidPersistedDeltaDocumentsUseCase(std::shared_ptr<DeltaDocumentsRepository> repository, ZynDatabase* database,
                                               std::shared_ptr<ErrorReportingService> errorReporting);

    QCoro::Task<> call();

private:
    QCoro::Task<> repair();

    std::shared_ptr<DeltaDocumentsRepository> repository_;
    ZynDatabase* database_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

}  // namespace quillane
