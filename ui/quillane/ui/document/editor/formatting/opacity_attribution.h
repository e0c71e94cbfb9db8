#pragma once

#include "kit/editor/model/attribution.h"

namespace quillane {

// Fades text: the stylesheet draws it in its colour with the alpha replaced by `opacity` (0 hides
// the text but keeps its place). Equal, and merging, exactly for equal opacities.
class OpacityAttribution final : public kit::editor::Attribution {
public:
    explicit OpacityAttribution(double opacity) : opacity_(opacity) {}

    double opacity() const { return opacity_; }
    // "[OpacityAttribution]: 0.5"
    QString id() const override;
    bool equals(const kit::editor::Attribution& other) const override;
    std::size_t hash() const override;

private:
    double opacity_;
};

}  // namespace quillane
