// The light switch itself: its enable and disable operations and the overlay that shows its
// actions on mobile platforms.
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_utils/host_platform.h"

#include <QEvent>

#include <algorithm>

namespace zyn {
namespace {

// The switch's actions at the right edge of the window, just below its top safe area, at the
// opacity of the switch's driver mapped through the switch curve. While that opacity is exactly 0
// the entry is hidden, so the actions ignore the pointer (and the overlay lets it through). It
// draws through a picture of itself only while it fades; at rest it draws as itself.
class LightSwitchOverlay final : public QWidget {
public:
    LightSwitchOverlay(kit::AnimationDriver& driver, const LightSwitchActionsBuilder& actionsBuilder, bool isEnabled,
                       double safeTop)
        : driver_(&driver), topPadding_(std::max(0.0, safeTop - 10)) {
        setObjectName(QStringLiteral("LightSwitchOverlay"));
        actions_ = actionsBuilder ? actionsBuilder(this) : nullptr;
        if (actions_) {
            actions_->setParent(this);
            actions_->show();
        }
        listener_ = driver_->addListener([this] { follow(); });
        if (isEnabled) driver_->forward();
    }
    ~LightSwitchOverlay() override { release(); }
    // Stops following the driver: the entry is on its way out (its deletion is deferred, and the
    // switch and its driver may go first).
    void release() {
        if (driver_) driver_->removeListener(listener_);
        driver_ = nullptr;
    }

    double opacity() const { return curve_.transform(driver_ ? driver_->value() : 0); }

    // Places the entry in its overlay host (call after inserting it).
    void attach() {
        if (QWidget* host = parentWidget()) host->installEventFilter(this);
        place();
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* host = parentWidget();
        if (!host) return;
        const QSize size = actions_ ? actions_->sizeHint().expandedTo(QSize(0, 0)) : QSize();
        setGeometry(host->width() - size.width(), static_cast<int>(topPadding_), size.width(), size.height());
        if (actions_) actions_->setGeometry(rect());
    }
    void follow() {
        const double value = opacity();
        kit::setFadeOpacity(this, value);
        const bool shown = value != 0.0;
        if (shown != isVisible()) {
            setVisible(shown);
            if (auto* host = qobject_cast<kit::OverlayHost*>(parentWidget())) host->entriesChanged();
        }
    }

    kit::AnimationDriver* driver_;
    double topPadding_;
    QWidget* actions_ = nullptr;
    int listener_ = 0;
    kit::Curve curve_ = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
};

}  // namespace

LightSwitch::LightSwitch(QWidget* host, double safeTop)
    : QObject(host),
      host_(host),
      safeTop_(safeTop),
      driver_(std::make_unique<kit::AnimationDriver>(host, kit::AnimationDriver::Options{.durationMs = kDurationMs})) {
    statusListener_ = driver_->addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::dismissed && !enabled_) removeExistingEntry();
    });
    publish();
}

LightSwitch::~LightSwitch() {
    driver_->removeListener(statusListener_);
    removeExistingEntry();
}

void LightSwitch::publish() {
    if (!host_) return;
    QPointer<LightSwitch> self(this);
    LightSwitchData data;
    data.isEnabled = enabled_;
    data.disable = [self] {
        if (self) self->disable();
    };
    data.enable = [self](QWidget* context, LightSwitchActionsBuilder builder) {
        if (self) self->enable(context, std::move(builder));
    };
    data.actionsBuilder = actionsBuilder_;
    data.revision = ++revision_;
    provide(host_, std::move(data));
}

void LightSwitch::enable(QWidget* context, LightSwitchActionsBuilder actionsBuilder) {
    if (!host_) return;
    kit::FrameScheduler& scheduler = kit::WindowContext::of(host_).scheduler();
    QPointer<LightSwitch> self(this);
    QPointer<QWidget> guardedContext(context);
    scheduler.addPostFrameCallback([self, guardedContext, builder = std::move(actionsBuilder)]() mutable {
        // A switch that went away in the meantime does nothing.
        if (self && self->host_) self->runEnable(guardedContext, std::move(builder));
    });
    scheduler.scheduleFrame();
}

void LightSwitch::runEnable(QPointer<QWidget> context, LightSwitchActionsBuilder actionsBuilder) {
    const bool mobile = hostPlatform().isMobile();
    kit::OverlayHost* overlay = nullptr;
    if (mobile) {
        kit::WindowContext* window = context ? kit::WindowContext::find(context) : nullptr;
        if (!window) return;  // no overlay above the field: nothing to show the actions in
        overlay = &window->overlay();
    }
    actionsBuilder_ = std::move(actionsBuilder);
    enabled_ = true;
    publish();
    removeExistingEntry();
    if (!mobile) return;
    auto* entry = new LightSwitchOverlay(*driver_, actionsBuilder_, enabled_, safeTop_);
    overlay->insertEntry(entry);
    entry->attach();
    entry_ = entry;
}

void LightSwitch::disable() {
    if (!host_ || !enabled_) return;
    enabled_ = false;
    publish();
    if (driver_->value() == 0.0) {
        // Nothing to fade out (the desktop never shows the actions here).
        driver_->stop();
        removeExistingEntry();
        return;
    }
    driver_->reverse();
}

void LightSwitch::removeExistingEntry() {
    QWidget* entry = entry_;
    entry_ = nullptr;
    if (!entry) return;
    static_cast<LightSwitchOverlay*>(entry)->release();
    if (auto* overlay = qobject_cast<kit::OverlayHost*>(entry->parentWidget())) {
        overlay->removeEntry(entry);
    } else {
        entry->hide();
        entry->deleteLater();
    }
}

}  // namespace zyn
