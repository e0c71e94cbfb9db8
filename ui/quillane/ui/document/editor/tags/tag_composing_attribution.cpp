/*
 * Gives the composing mark value semantics: equality, hash and description all derive from the
 * rule.
 */
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"

#include <typeinfo>

namespace quillane {

bool TagComposingAttribution::equals(const kit::editor::Attribution& other) const {
    // The cast below is valid only once the exact type is known to match.
    if (typeid(other) != typeid(*this)) return false;
    return static_cast<const TagComposingAttribution&>(other).rule_ == rule_;
}

std::size_t TagComposingAttribution::hash() const { return qHash(rule_); }

QString TagComposingAttribution::describe() const { return QStringLiteral("TagComposingAttribution(%1)").arg(rule_.trigger); }

}  // namespace quillane
