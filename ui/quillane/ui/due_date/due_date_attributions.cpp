#include "ui/quillane/ui/due_date/due_date_attributions.h"

#include <QHash>

namespace quillane {

bool DueDateComposingAttribution::equals(const kit::editor::Attribution& other) const {
    return dynamic_cast<const DueDateComposingAttribution*>(&other) != nullptr;
}

std::size_t DueDateComposingAttribution::hash() const { return qHash(QLatin1String(kId)); }

bool DueDateCancelledAttribution::equals(const kit::editor::Attribution& other) const {
    return dynamic_cast<const DueDateCancelledAttribution*>(&other) != nullptr;
}

std::size_t DueDateCancelledAttribution::hash() const { return qHash(QLatin1String(kId)); }

const kit::editor::AttributionPtr& dueDateComposing() {
    static const kit::editor::AttributionPtr instance = std::make_shared<const DueDateComposingAttribution>();
    return instance;
}

const kit::editor::AttributionPtr& dueDateCancelled() {
    static const kit::editor::AttributionPtr instance = std::make_shared<const DueDateCancelledAttribution>();
    return instance;
}

}  // namespace quillane
