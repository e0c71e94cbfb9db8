/*
 * Reads the used labels from the tasks repository, either once with a fuzzy filter or as a stream
 * without repeats.
 */
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <QSet>

namespace quillane {

QCoro::Task<TitleSet> SearchTaskLabelsUseCase::call(std::optional<QString> query) const {
    const TitleSet labels = co_await tasks_->getAllUsedLabels();
    // Only this blank check trims; the matcher gets the query as typed.
    if (!query || query->trimmed().isEmpty()) co_return labels;
    TitleSet found;
    for (const auto& label : labels) {
        if (FuzzyValue(label).matches(*query)) found.insert(label);
    }
    co_return found;
}

kit::Stream<TitleSet> WatchAvailableTaskLabelsUseCase::call() const {
    return kit::distinct(tasks_->watchAllUsedLabels(), [](const TitleSet& a, const TitleSet& b) {
        // Compared as sets, so "a, b" followed by "b, a" counts as unchanged.
        return QSet<QString>(a.begin(), a.end()) == QSet<QString>(b.begin(), b.end());
    });
}

}  // namespace quillane
