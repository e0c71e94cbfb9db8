/*
 * Implements two marker attributions for due dates that are told apart by type alone, and finds
 * where one of them lies in a text. As instances do not matter, one shared object per kind is
 * enough, and it can serve as the search key for dueDateSpans.
 */
#include "ui/quillane/ui/due_date/due_date_attributions.h"

#include <QHash>

#include <algorithm>

namespace quillane {

bool DueDateComposingAttribution::equals(const kit::editor::Attribution& other) const {
    return dynamic_cast<const DueDateComposingAttribution*>(&other) != nullptr;
}

// Equal attributions must hash alike, so the hash comes from the constant of the type and not from
// the instance.
std::size_t DueDateComposingAttribution::hash() const { return qHash(QLatin1String(kId)); }

bool DueDateCancelledAttribution::equals(const kit::editor::Attribution& other) const {
    return dynamic_cast<const DueDateCancelledAttribution*>(&other) != nullptr;
}

std::size_t DueDateCancelledAttribution::hash() const { return qHash(QLatin1String(kId)); }

// The kind must not be null, as it is dereferenced for each span. The result is ordered by start
// and empty if nothing matches.
std::vector<kit::editor::AttributionSpan> dueDateSpans(const kit::editor::AttributedText& text,
                                                       const kit::editor::AttributionPtr& kind) {
    std::vector<kit::editor::AttributionSpan> spans;
    for (const kit::editor::AttributionSpan& span : text.spans())
        if (span.attribution->equals(*kind)) spans.push_back(span);
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return spans;
}

// Created on the first call and kept until the program ends, so the reference stays valid.
const kit::editor::AttributionPtr& dueDateComposing() {
    static const kit::editor::AttributionPtr instance = std::make_shared<const DueDateComposingAttribution>();
    return instance;
}

const kit::editor::AttributionPtr& dueDateCancelled() {
    static const kit::editor::AttributionPtr instance = std::make_shared<const DueDateCancelledAttribution>();
    return instance;
}

}  // namespace quillane
