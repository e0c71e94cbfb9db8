#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/attribution.h"

#include <vector>

namespace quillane {

// The due-date text currently offered ("due-date-composing") and the text whose offer the user
// declined ("due-date-cancelled"). Both carry no data, so every instance of one is equal to and
// merges with every other. They live in the in-memory text only, never stored or sent.
class DueDateComposingAttribution : public kit::editor::Attribution {
public:
    static constexpr const char* kId = "due-date-composing";
    QString id() const override { return QString::fromLatin1(kId); }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override { return QStringLiteral("DueDateComposingAttribution{}"); }
};

class DueDateCancelledAttribution : public kit::editor::Attribution {
public:
    static constexpr const char* kId = "due-date-cancelled";
    QString id() const override { return QString::fromLatin1(kId); }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override { return QStringLiteral("DueDateCancelledAttribution{}"); }
};

// The spans of `text` whose attribution equals `kind`, in text order.
std::vector<kit::editor::AttributionSpan> dueDateSpans(const kit::editor::AttributedText& text,
                                                       const kit::editor::AttributionPtr& kind);

// The shared instances.
const kit::editor::AttributionPtr& dueDateComposing();
const kit::editor::AttributionPtr& dueDateCancelled();

}  // namespace quillane
