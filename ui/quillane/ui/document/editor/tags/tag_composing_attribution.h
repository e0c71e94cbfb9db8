#pragma once

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/tag_rule.h"

#include <QString>

namespace quillane {

// Marks the characters of the tag being typed for one rule: id "tag-composing-" and the rule's
// trigger. Two are equal, and their spans merge, exactly when their rules are the same.
class TagComposingAttribution final : public kit::editor::Attribution {
public:
    explicit TagComposingAttribution(kit::editor::TagRule rule) : rule_(std::move(rule)) {}

    const kit::editor::TagRule& rule() const { return rule_; }
    QString id() const override { return QStringLiteral("tag-composing-") + rule_.trigger; }
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    kit::editor::TagRule rule_;
};

// Characters whose trigger must not start a tag again (a cancelled or pasted trigger).
inline const QString kTagCancelledAttributionId = QStringLiteral("tag-cancelled");

}  // namespace quillane
