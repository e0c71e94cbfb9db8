#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace quillane {

// Takes a list out of every sidebar group that shows it. The sidebar's groups are not stored
// on this device yet, so there is nothing to take it out of: the call completes at once.
class UnstarDocumentUseCase {
public:
    virtual ~UnstarDocumentUseCase() = default;
    virtual QCoro::Task<> call(QString documentId) {
        Q_UNUSED(documentId);
        co_return;
    }
};

}  // namespace quillane
