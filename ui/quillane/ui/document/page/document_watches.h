#pragma once

// What the list page's view models share about their watches and commands.

#include "kit/async/detached.h"
#include "kit/async/stream.h"
#include "kit/async/stream_operators.h"
#include "kit/async/subscription.h"
#include "ui/quillane/database/document.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillane::document_watches {

// Listens with a failure going to `reportError` (else the context's error hook).
template <class T, class F>
kit::Subscription listenReporting(const kit::Stream<T>& stream, F onData,
                                  const std::function<void(std::exception_ptr)>& reportError) {
    return stream.listen([onData](const T& value) { onData(value); },
                         [reportError](std::exception_ptr error) {
                             if (reportError) reportError(error);
                             else kit::reportError(error);
                         });
}

// The row of a list's parent, following the latest parent id: the row watch of a parent never
// ends, so waiting for it before taking a later id would keep a moved sublist under its old parent.
inline kit::Stream<std::optional<Document>> watchParentDocument(
    const kit::Stream<std::optional<QString>>& parentIds,
    std::function<kit::Stream<std::optional<Document>>(const QString& id)> watchRow) {
    return kit::switchMap(parentIds, [watchRow = std::move(watchRow)](const std::optional<QString>& parentId) {
        if (!parentId) return kit::Stream<std::optional<Document>>::value(std::nullopt);
        return watchRow(*parentId);
    });
}

}  // namespace quillane::document_watches
