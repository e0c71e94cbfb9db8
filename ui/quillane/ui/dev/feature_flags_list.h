#pragma once

#include "ui/quillane/ui/dev/feature_flags_view_model.h"

#include <QWidget>

#include <memory>

namespace quillane {

// The feature flags as a form section: "Feature flags", then a row per flag with its name and
// description, the red fire mark while the value was set on this installation (a click drops
// that) and a switch of its value. Follows the model.
class FeatureFlagsList final : public QWidget {
    Q_OBJECT
public:
    explicit FeatureFlagsList(std::shared_ptr<FeatureFlagsViewModel> model, QWidget* parent = nullptr);
    ~FeatureFlagsList() override;

    // The fire mark's tooltip, three lines.
    static QString fireTooltip();

private:
    void rebuild();
    void scheduleRebuild();

    std::shared_ptr<FeatureFlagsViewModel> model_;
    QWidget* rows_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    bool rebuildPending_ = false;
};

}  // namespace quillane
