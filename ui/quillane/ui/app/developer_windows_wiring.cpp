/*
 * Builds the window state of the extra windows, or null for a kind it has no case for. Title,
 * sizes and a content function are chosen at once, while everything that needs the engine's
 * container waits for the engine's launch. Once that has come, the window is given its parts: a
 * function that builds the widget under a given parent, and the theme. The feature flags and
 * notifications pass through column(), the showcase through showcaseScreen(), so the frame and the
 * window button handling stay apart from the screens.
 */
#include "ui/quillane/ui/app/developer_windows_wiring.h"

#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/settings_wiring.h"
#include "ui/quillane/ui/authenticated/state_pages.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/dev/developer_window.h"
#include "ui/quillane/ui/dev/showcase_content.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/onboarding/signed_out_screens.h"

#include <QVBoxLayout>

namespace quillane {

namespace {

// A transparent surface 500 wide, as tall as its content is at that width.
class Column final : public QWidget {
public:
    static constexpr int kWidth = 500;
    Column() {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(kWidth);
    }
    // The height is asked of the layout for exactly 500, as wrapped content grows taller in a
    // narrow column. Before a layout is set the height is 0.
    QSize sizeHint() const override { return QSize(kWidth, layout() ? layout()->totalHeightForWidth(kWidth) : 0); }
};

// The column of the feature-flag and notification windows: 500 wide on a transparent surface,
// 8 of padding on every side and 40 more above (the window buttons sit there).
QWidget* column(QWidget* inner, QWidget* parent) {
    // `inner` arrives without a parent and is taken over by the surface, which goes to the
    // scaffold. The side margins leave it 500 - 8 - 8 = 484 of width.
    auto* surface = new Column;
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(8, 48, 8, 8);
    inner->setParent(surface);
    layout->addWidget(inner);
    return new ExternalWindowScaffold(surface, parent);
}

// A screen that draws the window buttons' circles draws them under this window's buttons, which
// always show here (they stay there when the pointer leaves the circles).
QWidget* underTheWindowButtons(QWidget* screen) {
    // Any other screen comes back unchanged, so a caller can wrap a screen without knowing its
    // type. Both calls below take the same offset, which keeps the circles and their resting place
    // together.
    if (auto* lights = dynamic_cast<ScreenWithTrafficLights*>(screen)) {
        lights->setLightsAt(TrafficLights::circlesUnder(DeveloperWindowState::kWindowButtonsOffset));
        lights->trafficLights()->setRestingOffset(DeveloperWindowState::kWindowButtonsOffset);
    }
    return screen;
}

QWidget* showcaseScreen(DIContainer& c, ShowcaseType type, QWidget* parent) {
    switch (type) {
    case ShowcaseType::loading:
    case ShowcaseType::login: return makeIntroFlowPage(c, nullptr, parent);
    // The upgrade action is an empty function: in the showcase, asking for the upgrade does
    // nothing.
    case ShowcaseType::upgradeNeeded: return underTheWindowButtons(makeUpgradeNeededPage([] {}, parent));
    case ShowcaseType::maintenanceMode: return underTheWindowButtons(makeMaintenanceModePage(parent));
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<panecraft::client::WindowState> makeDeveloperWindow(EngineContext& context, WindowKind kind) {
    DeveloperWindowOptions options;
    std::function<QWidget*(DIContainer&, QWidget*)> content;
    switch (kind) {
    case WindowKind::featureFlags:
        options.title = QStringLiteral("Feature Flags");
        content = [](DIContainer& c, QWidget* parent) { return column(makeFeatureFlagsList(c, nullptr), parent); };
        break;
    case WindowKind::notifications:
        options.title = QStringLiteral("Notifications");
        options.frameOrigin = QPointF(100, 100);
        content = [](DIContainer& c, QWidget* parent) { return column(makeNotificationsTestCenter(c, nullptr), parent); };
        break;
    case WindowKind::showcase:
        options.title = QStringLiteral("Showcase");
        options.sizing = panecraft::client::WindowSizingMode::manual;
        options.contentSize = QSizeF(1000, 600);
        options.minContentSize = QSizeF(480, 380);
        options.escapeHides = true;
        content = [](DIContainer& c, QWidget* parent) -> QWidget* {
            // The builder may run after this function has returned, so it holds the container by
            // pointer; the container has to live as long as the showcase can ask for screens.
            DIContainer* container = &c;
            return new ShowcaseContent([container](ShowcaseType type, QWidget* p) { return showcaseScreen(*container, type, p); }, parent);
        };
        break;
    default: return nullptr;
    }
    // Only the pointer is kept until the launch, so the context must outlive that wait.
    EngineContext* engine = &context;
    options.whenReady = [engine, content](std::function<void(DeveloperWindowParts)> give) {
        EngineStartState::of(*engine).whenLaunched([engine, content, give] {
            DIContainer& c = DIContainer::of(*engine);
            DeveloperWindowParts parts;
            DIContainer* container = &c;
            parts.content = [container, content](QWidget* parent) { return content(*container, parent); };
            // The theme may be missing from the container; the content is handed over all the
            // same.
            parts.theme = c.maybeGet<InterfaceThemeViewModel>();
            give(std::move(parts));
        });
    };
    return std::make_unique<DeveloperWindowState>(std::move(options));
}

}  // namespace quillane
