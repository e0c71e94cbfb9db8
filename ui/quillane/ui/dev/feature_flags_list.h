#pragma once

#include "ui/quillane/utils/next_turn.h"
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

    std::shared_ptr<FeatureFlagsViewModel> model_;
    QWidget* rows_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    // A change often comes from a control of the view itself, which must not be deleted while it
    // handles its press: the view is made again on the next turn, once.
    OnNextTurn rebuildSoon_{this, [this] { rebuild(); }};
};

}  // namespace quillane
