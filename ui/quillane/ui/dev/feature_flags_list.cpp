/*
 * Shows the model's flags as a form section and makes all rows anew whenever the model or the
 * theme reports a change. The controls don't alter the view themselves: a click calls the model,
 * and the rows follow once it notifies. Except for the first build in the constructor, rebuilds go
 * through `rebuildSoon_`, so no control is deleted inside its own handler.
 */
#include "ui/quillane/ui/dev/feature_flags_list.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quillane {

namespace {

// The list's own texts (the developer window shows English only).
constexpr char kTitle[] = "Feature flags";
// Contains characters beyond ASCII, so it has to be read with fromUtf8; a Latin-1 conversion would
// garble it.
constexpr char kSubtitle[] = "Congrats on being a ZynEmployee ⚡️🥳";


// The red fire mark of a flag set on this installation; a click drops that.
class FireMark final : public QWidget {
public:
    explicit FireMark(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        setToolTip(FeatureFlagsList::fireTooltip());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        zyn::paintQuillaneIcon(painter, QRectF(rect()), {zyn::QuillaneIcons::fire, 16.0, zyn::accentRed()}, zyn::QuillaneTheme::of(this).iconTheme());
    }
    // Qt sends the release to the widget that was pressed, even if the pointer has left it, so the
    // bounds test lets a user cancel by sliding off the mark. If the mark is deleted before the
    // posted call runs, Qt drops that call.
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Posted: the list is made again at once, this mark with it.
        if (onTap_ && rect().contains(event->position().toPoint())) QMetaObject::invokeMethod(this, onTap_, Qt::QueuedConnection);
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

QString FeatureFlagsList::fireTooltip() {
    return QStringLiteral("The value of this feature flag has been set in the app so \n"
                          "the value from RemoteConfig is ignored. Tap on this icon \n"
                          "to get the value from RemoteConfig in the next app start.\n");
}

FeatureFlagsList::FeatureFlagsList(std::shared_ptr<FeatureFlagsViewModel> model, QWidget* parent) : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("featureFlagsList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Needs the column layout set above, because rebuild() adds the rows through layout().
    rebuild();
    zyn::QuillaneTheme::depend(this, [this] { rebuildSoon_.request(); });
    if (model_) listener_ = model_->addListener([this] { rebuildSoon_.request(); });
}

FeatureFlagsList::~FeatureFlagsList() {
    // The listener captures a bare `this`, and the shared model can outlive the list, so it has to
    // be removed here. An id of 0 means that none was added.
    if (model_ && listener_) model_->removeListener(listener_);
}

void FeatureFlagsList::rebuild() {
    // Does nothing on the first run, when the pointer is null. Later, Qt takes the deleted section
    // out of the layout by itself, so the column holds one section at a time.
    delete rows_;
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    std::vector<QWidget*> parts;
    auto* header = zyn::makeFormGroupHeader(QString::fromUtf8(kTitle), QString::fromUtf8(kSubtitle), nullptr, this);
    parts.push_back(header);
    // The click handlers hold the model weakly: they don't prolong its life, and a click after it
    // is gone does nothing.
    std::weak_ptr<FeatureFlagsViewModel> weak = model_;
    // Without a model the loop runs over an empty list and only the header is shown. The
    // conditional yields a temporary, which the loop keeps alive until it ends.
    for (const FeatureFlag& flag : model_ ? model_->flags() : std::vector<FeatureFlag>{}) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("featureFlag:") + flag.key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 16, 8);
        line->setSpacing(0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(zyn::makeFormLabel(flag.name, theme.textTheme().controlsSingle, c.textPrimary, row));
        texts->addWidget(zyn::makeFormLabel(flag.description, theme.textTheme().controlsMulti, c.textSecondary, row));
        // The stretch of 1 gives the texts all spare width, which keeps the mark and the switch at
        // the right edge.
        line->addLayout(texts, 1);
        // Copied because `flag` refers into the loop's list, which is gone by the time a handler
        // runs.
        const QString key = flag.key;
        if (flag.setByUser) {
            line->addSpacing(4);
            auto* fire = new FireMark(
                [weak, key] {
                    if (auto m = weak.lock()) m->clearFeatureFlag(key);
                },
                row);
            fire->setObjectName(QStringLiteral("featureFlagFire:") + key);
            line->addWidget(fire, 0, Qt::AlignVCenter);
            line->addSpacing(4);
        }
        // The handler asks for the opposite of the value this row was built with: a switch shown
        // on sends false. A second click before the rebuild sends false again rather than
        // switching back.
        const bool value = flag.value;
        auto* toggle = new zyn::ZynToggleButton({.isOn = value,
                                                 .onToggle =
                                                     [weak, key, value] {
                                                         if (auto m = weak.lock()) m->overrideFeatureFlag(key, !value);
                                                     },
                                                 .size = zyn::ZynToggleButtonSize::large},
                                                row);
        toggle->setObjectName(QStringLiteral("featureFlagToggle:") + key);
        toggle->setCursor(Qt::PointingHandCursor);
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        parts.push_back(row);
    }
    rows_ = zyn::makeFormSection(parts, 12, this);
    layout()->addWidget(rows_);
    // In place at once: a layout shows a widget added to a shown parent only on a later turn, and
    // until then the list held no shown rows (each change of appearance or of the table built
    // them again): a press or a look at the list on that turn met nothing.
    rows_->show();
    layout()->activate();
}

}  // namespace quillane

#include "moc_feature_flags_list.cpp"
