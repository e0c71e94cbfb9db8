#include "ui/zyn_native_extensions/overlay_widget.h"

#include "ui/zyn_native_extensions/context_menu_widget.h"
#include "ui/zyn_native_extensions/long_press_session.h"

#include "kit/engine/engine_instance.h"
#include "kit/widgets/interaction.h"

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zyn::drag_interaction {
namespace {

using namespace std::chrono_literals;

constexpr QRectF kLiftedRow(40, 200, 400, 44);

QImage filledPicture(QSizeF size, QColor colour, const QString& text = {}) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    if (!text.isEmpty()) {
        QPainter p(&image);
        p.setPen(colour.lightness() > 128 ? Qt::black : Qt::white);
        p.drawText(QRectF(QPointF(), size).adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    return image;
}

TargetedWidgetSnapshot liftSnapshot(QRectF rect, QColor colour, const QString& text = {}) {
    return {std::make_shared<WidgetSnapshot>(filledPicture(rect.size(), colour, text)), rect};
}

// A page of rows in an 800 × 600 window, a finger held on one of them: the overlay over it, driven
// by a real interaction session whose menu, preview, drag and end are logged.
struct LiftRig {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    MenuIds ids;
    std::vector<std::string> log;
    QWidget window;
    std::shared_ptr<DragInteractionSession> session;
    std::shared_ptr<OverlayWidget> overlay;
    int finishes = 0;

    explicit LiftRig(bool withMenu = true, bool dark = false, std::size_t secondary = 0, bool customPreview = false) {
        window.resize(800, 600);
        const QColor page = dark ? QColor(0x1B, 0x1C, 0x23) : QColor(0xF4, 0xF4, 0xF7);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, page);
        window.setPalette(palette);

        Configuration c;
        c.onDone = [this] { log.push_back("done"); };
        c.beginDrag = [this](QPointF, int, std::optional<TargetedWidgetSnapshot>, std::function<void()>) {
            log.push_back("drag");
            return false;
        };
        if (withMenu)
            c.menu = MenuConfiguration{[this] { log.push_back("menu shows"); }, [this](MenuResult) { log.push_back("menu hidden"); },
                                       [this] { log.push_back("preview"); }};
        OverlayContent content;
        const QColor row = dark ? QColor(0x30, 0x32, 0x3E) : QColor(Qt::white);
        content.primary = {liftSnapshot(kLiftedRow, row, QStringLiteral("Buy milk")), liftSnapshot(QRectF(0, 0, 200, 40), row, QStringLiteral("Buy milk"))};
        for (std::size_t i = 0; i < secondary; ++i) {
            const QRectF r = kLiftedRow.translated(0, 50.0 * double(i + 1));
            content.secondary.push_back({liftSnapshot(r, row), liftSnapshot(QRectF(0, 0, 200, 40), row)});
        }
        if (customPreview) content.preview = liftSnapshot(QRectF(0, 0, 300, 200), row, QStringLiteral("Buy milk — details"));
        if (withMenu) {
            const auto action = [&](const char* title, bool destructive = false) {
                MenuActionAttributes attributes;
                attributes.destructive = destructive;
                return std::make_shared<MenuAction>(ids, [this, title] { log.push_back(title); }, QString::fromUtf8(title), std::nullopt,
                                                    std::nullopt, attributes);
            };
            auto moveTo = std::make_shared<Menu>(ids, std::vector<MenuElementPtr>{action("Work"), action("Home")}, QStringLiteral("Move to"));
            content.menu = std::make_shared<Menu>(
                ids, std::vector<MenuElementPtr>{action("Copy link"), moveTo, std::make_shared<MenuSeparator>(ids), action("Delete", true)});
        }
        content.dark = dark;
        std::weak_ptr<DragInteractionSession> weak;
        overlay = OverlayWidget::show(
            &window, std::move(content),
            [this](QPointF at, int pointer) -> std::shared_ptr<SingleDrag> { return session->createDragForMenu(at, pointer); },
            [this] {
                ++finishes;
                session->cancel();
            });
        session = std::make_shared<DragInteractionSession>(std::move(c), overlay, [] { return false; });
    }
    QPointF global(QPointF local) const { return window.mapToGlobal(local); }
    void open() {
        overlay->update(DragState{1, 1, 0, {}, 0, global(kLiftedRow.center())});
    }
    QImage grab() {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&image);
        return image;
    }
    QPointF rowCentre(const QString& title) const {
        const auto geometry = overlay->geometry();
        for (const auto& level : overlay->menuStack()->levels())
            for (const auto& row : level.rows)
                if (row.title == title) {
                    // Stack coordinates to the layer's at full scale.
                    return row.rect.center() + geometry.menu->rect.topLeft();
                }
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }
    void tap(int finger, QPointF local) {
        overlay->fingerDown(finger, global(local));
        clock.elapse(40ms);
        overlay->fingerUp(finger, global(local));
    }
};

TEST(LiftOverlay, TheItemLiftsThenTheBackgroundDimsUnderThePreviewAndItsMenu) {
    for (bool dark : {false, true}) {
        LiftRig rig(true, dark);
        rig.overlay->update(DragState{0.5, 0, 0, {}, 0, rig.global(kLiftedRow.center())});
        auto g = rig.overlay->geometry();
        // Half lifted (eased): the item grows about its centre, nothing dims, no menu yet.
        EXPECT_NEAR(rig.overlay->state().liftFactor, overlayEaseOut(0.5), 1e-9);
        EXPECT_GT(g.primaryLift.rect.width(), kLiftedRow.width());
        EXPECT_NEAR(g.primaryLift.rect.center().x(), kLiftedRow.center().x(), 1e-6);
        EXPECT_EQ(g.primaryLift.opacity, 1);
        EXPECT_EQ(g.dim, 0);
        EXPECT_FALSE(g.menu);
        EXPECT_FALSE(g.preview);
        if (const QString keep = qEnvironmentVariable("QUILLANE_MENU_GRABS"); !keep.isEmpty()) {
            rig.window.show();
            rig.grab().save(QDir(keep).filePath(dark ? "lift-overlay-mid-lift-dark.png" : "lift-overlay-mid-lift-light.png"));
        }

        rig.open();
        g = rig.overlay->geometry();
        EXPECT_EQ(g.dim, 1);
        EXPECT_EQ(g.primaryLift.opacity, 0);
        ASSERT_TRUE(g.preview && g.menu);
        EXPECT_NEAR(g.preview->opacity, 1, 1e-6);
        EXPECT_NEAR(g.menuScale, 1, 1e-6);
        // A wide row: the menu below the preview, inside the window's 20 px margin, not over it.
        EXPECT_EQ(rig.overlay->placement().value_or(QString()), QStringLiteral("vertical-bottom-left"));
        EXPECT_FALSE(g.menu->rect.intersects(g.preview->rect));
        EXPECT_TRUE(QRectF(20, 20, 760, 560).contains(g.menu->rect)) << g.menu->rect.x() << "," << g.menu->rect.y();

        rig.window.show();
        const QImage image = rig.grab();
        const QString keep = qEnvironmentVariable("QUILLANE_MENU_GRABS");
        if (!keep.isEmpty()) image.save(QDir(keep).filePath(dark ? "lift-overlay-dark.png" : "lift-overlay-light.png"));
        // The page far from preview and menu lies under the theme's overlay colour.
        const QColor corner = image.pixelColor(790, 10);
        const QColor page = dark ? QColor(0x1B, 0x1C, 0x23) : QColor(0xF4, 0xF4, 0xF7);
        const QColor veil = mobile_menu::themeFor(dark).overlayBackground;
        const double a = veil.alphaF();
        EXPECT_NEAR(corner.red(), page.red() * (1 - a) + veil.red() * a, 2) << dark;
        EXPECT_NEAR(corner.blue(), page.blue() * (1 - a) + veil.blue() * a, 2) << dark;
        // The menu's background shows inside its box.
        const QRectF menu = g.menu->rect;
        const QColor inside = image.pixelColor(QPoint(int(menu.right()) - 6, int(menu.bottom()) - 6));
        EXPECT_EQ(inside.rgb(), mobile_menu::themeFor(dark).menuBackground.rgb()) << dark;
    }
}

TEST(LiftOverlay, AHideFadesFor300msThenEndsTheSessionOnceAndNewFingersGetNothing) {
    LiftRig rig;
    rig.open();
    rig.overlay->hide();
    EXPECT_TRUE(rig.overlay->hiding());
    rig.clock.elapse(160ms);
    EXPECT_NEAR(rig.overlay->hideProgress(), 0.16 / 0.3, 0.06);
    EXPECT_GT(rig.overlay->menuFactor(), 0);
    EXPECT_LT(rig.overlay->menuFactor(), 1);
    EXPECT_LT(rig.overlay->geometry().menuScale, 1);
    // A hide while hiding changes nothing; a finger now starts nothing.
    rig.overlay->hide();
    rig.overlay->fingerDown(7, rig.global(QPointF(700, 50)));
    rig.clock.elapse(100ms);
    EXPECT_EQ(rig.finishes, 0);
    rig.clock.elapse(60ms);
    EXPECT_EQ(rig.finishes, 1);
    EXPECT_EQ(rig.overlay->menuFactor(), 0);
    EXPECT_EQ(rig.overlay->hideProgress(), 1);
    EXPECT_TRUE(rig.session->isDone());
    EXPECT_EQ(rig.log, (std::vector<std::string>{"menu hidden", "done"}));
    rig.clock.elapse(1s);
    EXPECT_EQ(rig.finishes, 1);
}

TEST(LiftOverlay, ThePulledMenuSnapsToTheNearerEndOrWhereItWasFlicked) {
    struct Case {
        double offset;
        QPointF overdrag;
        double velocity;
        bool animates;
        double target;
    };
    const std::vector<Case> cases{
        {0.3, {}, -1500, true, 1},     // a flick up
        {0.7, {}, 1500, true, 0},      // a flick down
        {0.3, {}, 0, true, 0},         // the nearer end
        {0.5, {}, 0, true, 1},         // halfway goes up
        {0.8, {}, -999, true, 1},
        {1, {}, 0, false, 1},          // at an end, no overdrag: nothing
        {0, {}, 2000, false, 0},
        {0, {0, 30}, 0, true, 0},      // pulled past the end: the pull springs back
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        LiftRig rig;
        rig.overlay->update(DragState{1, 1, 0, c.overdrag, c.offset, rig.global(kLiftedRow.center())});
        rig.overlay->menuDragEnded(c.velocity);
        EXPECT_EQ(rig.overlay->snapping(), c.animates) << i;
        rig.clock.elapse(80ms);
        if (c.animates) {
            EXPECT_FALSE(rig.overlay->menuDragOffset() == c.offset && rig.overlay->state().menuOverdrag == c.overdrag) << i;
        }
        rig.clock.elapse(100ms);
        EXPECT_FALSE(rig.overlay->snapping()) << i;
        EXPECT_EQ(rig.overlay->menuDragOffset(), c.target) << i;
        EXPECT_EQ(rig.overlay->state().menuOverdrag, QPointF()) << i;
    }
    // A new state from the finger stops a snap.
    LiftRig rig;
    rig.overlay->update(DragState{1, 1, 0, {}, 0.3, rig.global(kLiftedRow.center())});
    rig.overlay->menuDragEnded(0);
    rig.overlay->update(DragState{1, 1, 0, {}, 0.4, rig.global(kLiftedRow.center())});
    EXPECT_FALSE(rig.overlay->snapping());
    rig.clock.elapse(200ms);
    EXPECT_EQ(rig.overlay->menuDragOffset(), 0.4);
}

TEST(LiftOverlay, OpeningASubmenuShowsTheMenuFullyUpIn200ms) {
    LiftRig rig;
    rig.overlay->update(DragState{1, 1, 0, {}, 0.4, rig.global(kLiftedRow.center())});
    rig.tap(3, rig.rowCentre(QStringLiteral("Move to")));
    EXPECT_EQ(rig.overlay->menuStack()->openLevels(), 2);
    EXPECT_TRUE(rig.overlay->expanding());
    rig.clock.elapse(100ms);
    EXPECT_GT(rig.overlay->menuDragOffset(), 0.4);
    EXPECT_LT(rig.overlay->menuDragOffset(), 1);
    // The first frame past the 200 ms ends it.
    rig.clock.elapse(116ms);
    EXPECT_EQ(rig.overlay->menuDragOffset(), 1);
    EXPECT_FALSE(rig.overlay->expanding());
    // Already up: a further submenu runs nothing.
    rig.overlay->didPushSubmenu();
    EXPECT_FALSE(rig.overlay->expanding());
}

TEST(LiftOverlay, AResizeClosesAnInteractionWithAMenuOnly) {
    for (bool withMenu : {true, false}) {
        LiftRig rig(withMenu);
        rig.window.show();
        rig.overlay->update(DragState{1, withMenu ? 1.0 : 0.0, 0, {}, 0, rig.global(kLiftedRow.center())});
        rig.window.resize(700, 600);
        EXPECT_EQ(rig.overlay->widget()->size(), QSize(700, 600)) << withMenu;
        EXPECT_EQ(rig.overlay->hiding(), withMenu);
        rig.clock.elapse(400ms);
        EXPECT_EQ(rig.finishes, withMenu ? 1 : 0);
    }
}

TEST(LiftOverlay, TapsCloseTheOverlayThePreviewsAlsoRunsItsActionAndAMenuEntryRunsAndCloses) {
    struct Case {
        const char* name;
        std::function<QPointF(LiftRig&)> at;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"background", [](LiftRig&) { return QPointF(760, 560); }, {"menu hidden", "done"}},
        {"preview", [](LiftRig& r) { return r.overlay->geometry().preview->rect.center(); }, {"preview", "menu hidden", "done"}},
        {"entry", [](LiftRig& r) { return r.rowCentre(QStringLiteral("Copy link")); }, {"Copy link", "menu hidden", "done"}},
    };
    for (const Case& c : cases) {
        LiftRig rig;
        rig.open();
        rig.tap(5, c.at(rig));
        rig.clock.elapse(400ms);
        EXPECT_EQ(rig.log, c.log) << c.name;
        EXPECT_EQ(rig.finishes, 1) << c.name;
        EXPECT_TRUE(rig.session->isDone()) << c.name;
        EXPECT_FALSE(rig.overlay->mounted()) << c.name;
    }
    // No menu shown: a finger on the layer starts nothing.
    LiftRig rig;
    rig.overlay->update(DragState{1, 0, 0, {}, 0, rig.global(kLiftedRow.center())});
    rig.tap(5, QPointF(760, 560));
    rig.clock.elapse(400ms);
    EXPECT_TRUE(rig.log.empty());
}

TEST(LiftOverlay, TheDragImagesFanOutUnderTheFingerAndTheDragPictureCoversThem) {
    LiftRig rig(true, false, 3);
    const QPointF finger(400, 300);
    rig.overlay->update(DragState{1, 0, 1, {}, 0, rig.global(finger)});
    auto g = rig.overlay->geometry();
    ASSERT_EQ(g.secondaryDrag.size(), 3u);
    const double angles[] = {0.2, -0.2 / 1.5, 0.2 / 3};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(g.secondaryDrag[i].rotation, angles[i], 1e-9) << i;
        EXPECT_EQ(g.secondaryDrag[i].rect.center(), finger) << i;
        EXPECT_EQ(g.secondaryLift[i].opacity, 0) << i;
    }
    EXPECT_EQ(g.primaryDrag.rect, QRectF(300, 280, 200, 40));
    EXPECT_EQ(g.primaryDrag.opacity, 1);
    EXPECT_NEAR(g.opacity, 0.7, 1e-9);

    const auto picture = rig.overlay->snapshot();
    ASSERT_TRUE(picture);
    if (const QString keep = qEnvironmentVariable("QUILLANE_MENU_GRABS"); !keep.isEmpty()) {
        // The fan in both looks, for the developers' eyes.
        rig.window.show();
        rig.grab().save(QDir(keep).filePath("lift-overlay-drag-fan-light.png"));
        LiftRig dark(true, true, 3);
        dark.overlay->update(DragState{1, 0, 1, {}, 0, dark.global(finger)});
        dark.window.show();
        dark.grab().save(QDir(keep).filePath("lift-overlay-drag-fan-dark.png"));
    }
    const QSizeF size = picture->snapshot->pointSize();
    // The widest fanned image: 200 × 40 turned by 0.2 rad, 14 to spare on every side.
    const double fanned = 200 * std::cos(0.2) + 40 * std::sin(0.2) + 28;
    EXPECT_NEAR(size.width(), std::ceil(fanned), 1.0);
    EXPECT_GE(size.height(), 64);
    EXPECT_EQ(picture->rect.center(), finger);
    // The picture shows the primary image under the finger, without the page's dim.
    const QImage& image = picture->snapshot->image();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), QColor(Qt::white).rgb());

    // Going back from the drag: the fan closes again.
    rig.overlay->update(DragState{1, 0, 0, {}, 0, rig.global(finger)});
    for (const auto& layer : rig.overlay->geometry().secondaryDrag) EXPECT_EQ(layer.rotation, 0);
}

TEST(LiftOverlay, ACustomPreviewFadesInOverTheLiftedItemInsideItsContainer) {
    LiftRig rig(true, false, 0, true);
    rig.overlay->update(DragState{1, 0.5, 0, {}, 0, rig.global(kLiftedRow.center())});
    auto g = rig.overlay->geometry();
    ASSERT_TRUE(g.preview);
    EXPECT_GT(g.preview->opacity, 0.5);  // the preview's curve rises fast
    EXPECT_LT(g.preview->opacity, 1);
    EXPECT_NEAR(g.primaryLift.opacity, 1 - rig.overlay->menuFactor(), 1e-9);
    rig.open();
    g = rig.overlay->geometry();
    // Fully open: the lifted item stands where the preview is, at the preview's proportions.
    EXPECT_NEAR(g.preview->rect.width() / g.preview->rect.height(), 1.5, 0.01);
    EXPECT_TRUE(rig.overlay->isMenuPreviewAtPosition(rig.global(g.preview->rect.center())));
    EXPECT_FALSE(rig.overlay->isMenuPreviewAtPosition(rig.global(g.preview->rect.bottomRight() + QPointF(1, 1))));

    // Its container's corners are rounded by 8: the pixel 2 in from the corner along both edges
    // still shows the preview (a corner of 10 would have cut it off). Painted with the box's corner
    // on a whole pixel.
    const QRectF box = g.preview->rect;
    const QPointF shift(std::ceil(box.left()) - box.left(), std::ceil(box.top()) - box.top());
    QImage image(rig.window.size() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF4, 0xF7));
    {
        QPainter painter(&image);
        painter.translate(shift);
        rig.overlay->paint(painter);
    }
    const QPoint corner = (box.topLeft() + shift).toPoint();
    const auto lightness = [&](QPoint at) { return QColor(image.pixel(at)).lightness(); };
    const int inside = lightness(corner + QPoint(12, 12)), outside = lightness(corner - QPoint(1, 1)), at = lightness(corner + QPoint(2, 2));
    EXPECT_GT(inside, outside + 60) << "the preview stands out of the dimmed page";
    EXPECT_LT(std::abs(at - inside), std::abs(at - outside)) << inside << " " << at << " " << outside;
    EXPECT_LT(lightness(corner), (inside + outside) / 2) << "the very corner is cut";
}

TEST(LiftOverlay, ANewPreviewGivenWhileShownCrossFadesInOver250msAndTheFirstShowsAtOnce) {
    LiftRig rig(true, false, 0, true);
    rig.open();
    // A point of the preview's plain background, away from its text.
    const auto colour = [&] {
        const QRectF box = rig.overlay->geometry().preview->rect;
        QImage image(rig.window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            rig.overlay->paint(painter);
        }
        return QColor(image.pixel(QPointF(box.left() + box.width() * 0.85, box.top() + box.height() * 0.2).toPoint()));
    };
    // The picture given at the start: at once, no fade.
    EXPECT_EQ(rig.overlay->previewFade(), 1);
    EXPECT_FALSE(rig.overlay->previewFading());
    EXPECT_EQ(colour(), QColor(Qt::white));

    const TargetedWidgetSnapshot blue = liftSnapshot(QRectF(0, 0, 300, 200), QColor(0, 0, 255));
    rig.overlay->setPreview(blue);
    EXPECT_TRUE(rig.overlay->previewFading());
    EXPECT_EQ(colour(), QColor(Qt::white)) << "the fade starts from the picture shown";
    rig.clock.elapse(125ms);
    EXPECT_NEAR(rig.overlay->previewFade(), 0.5, 0.06);
    const QColor half = colour();
    EXPECT_GT(half.red(), 40) << "the old picture still shows through";
    EXPECT_LT(half.red(), 215) << "the new picture shows";
    EXPECT_GT(half.blue(), 200);
    rig.clock.elapse(135ms);  // the first frame after 250 ms
    EXPECT_EQ(rig.overlay->previewFade(), 1);
    EXPECT_FALSE(rig.overlay->previewFading());
    EXPECT_EQ(colour(), QColor(0, 0, 255));
    // Set again, the same picture: no fade.
    rig.overlay->setPreview(blue);
    EXPECT_FALSE(rig.overlay->previewFading());
}

TEST(LiftOverlay, TheWindowGoingWithTheOverlayOpenEndsTheSession) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    int finishes = 0;
    auto* window = new QWidget;
    window->resize(800, 600);
    OverlayContent content;
    content.primary = {liftSnapshot(kLiftedRow, Qt::white), liftSnapshot(kLiftedRow, Qt::white)};
    auto overlay = OverlayWidget::show(window, std::move(content), {}, [&] { ++finishes; });
    overlay->update(DragState{1, 0, 0, {}, 0, window->mapToGlobal(kLiftedRow.center())});
    delete window;
    EXPECT_FALSE(overlay->mounted());
    // From the event loop, not inside the window's destruction.
    EXPECT_EQ(finishes, 0);
    clock.flush();
    EXPECT_EQ(finishes, 1);
    // Nothing more from it.
    overlay->hide();
    overlay->remove();
    EXPECT_FALSE(overlay->snapshot());
    clock.elapse(1s);
    EXPECT_EQ(finishes, 1);
}

// A window with one row that has a touch menu ("Copy link", "Delete"): real touches through the
// window's touch router on a fake clock.
struct TouchRig {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::unique_ptr<kit::EngineInstance> ownEngine = std::make_unique<kit::EngineInstance>();
    kit::EngineInstance& engine = *ownEngine;
    MenuIds ids;
    std::vector<std::string> log;
    QWidget window;
    ContextMenuWidget* row = nullptr;
    int clicks = 0;
    int touchesEnded = 0;  // the requests told that their interaction ended
    QPointingDevice* touch = QTest::createTouchDevice();

    // A row that is a button: its taps go through the window's pointer arena.
    static QWidget* makeRow(int* clicks) {
        auto* label = new QLabel(QStringLiteral("Buy milk"));
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: white; color: black; padding-left: 16px"));
        auto* button = new kit::ButtonInteraction(label);
        button->setOnPressed([clicks] { ++*clicks; });
        return label;
    }

    TouchRig() {
        window.resize(800, 600);
        row = new ContextMenuWidget(
            engine, makeRow(&clicks),
            [this](std::shared_ptr<MenuRequest> request) -> QCoro::Task<std::shared_ptr<const Menu>> {
                request->onShowMenu.addListener([this] { log.push_back("shown"); });
                request->onHideMenu.addListener([this] { log.push_back("hidden"); });
                request->onPreviewAction.addListener([this] { log.push_back("preview"); });
                request->onTouchEnded.addListener([this] { ++touchesEnded; });
                const auto action = [&](const char* title) {
                    return std::make_shared<MenuAction>(ids, [this, title] { log.push_back(title); }, QString::fromUtf8(title));
                };
                co_return std::make_shared<Menu>(ids, std::vector<MenuElementPtr>{action("Copy link"), action("Delete")});
            },
            {}, {}, &window);
        row->setGeometry(kLiftedRow.toRect());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void down(QPointF at) { QTest::touchEvent(&window, touch).press(0, at.toPoint()); }
    void up(QPointF at) { QTest::touchEvent(&window, touch).release(0, at.toPoint()); }
    void tap(QPointF at) {
        down(at);
        clock.elapse(40ms);
        up(at);
    }
    std::shared_ptr<OverlayWidget> overlay() { return OverlayWidget::shownIn(&window); }
    QPointF rowCentre(const QString& title) {
        auto o = overlay();
        const auto levels = o->menuStack()->levels();
        for (const auto& row : levels.at(0).rows)
            if (row.title == title) return row.rect.center() + o->geometry().menu->rect.topLeft();
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }
    // Holds a finger on the row until its menu is open, then lets go.
    void openMenu() {
        down(kLiftedRow.center());
        clock.elapse(1000ms);
        up(kLiftedRow.center());
        clock.elapse(32ms);
    }
};

TEST(TouchContextMenu, AFingerHeldOnTheRowLiftsItAndOpensItsMenuAndEachTapEndsTheInteraction) {
    struct Case {
        const char* name;
        std::function<QPointF(TouchRig&)> at;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"entry", [](TouchRig& r) { return r.rowCentre(QStringLiteral("Copy link")); }, {"shown", "Copy link", "hidden"}},
        {"background", [](TouchRig&) { return QPointF(760, 560); }, {"shown", "hidden"}},
        {"preview", [](TouchRig& r) { return r.overlay()->geometry().preview->rect.center(); }, {"shown", "preview", "hidden"}},
    };
    for (const Case& c : cases) {
        TouchRig rig;
        rig.down(kLiftedRow.center());
        rig.clock.elapse(400ms);
        // Lifting: the overlay shows the row growing, nothing dimmed yet.
        auto overlay = rig.overlay();
        ASSERT_TRUE(overlay) << c.name;
        EXPECT_GT(overlay->state().liftFactor, 0) << c.name;
        EXPECT_EQ(overlay->menuFactor(), 0) << c.name;
        rig.clock.elapse(600ms);
        rig.up(kLiftedRow.center());
        rig.clock.elapse(32ms);
        EXPECT_EQ(overlay->menuFactor(), 1) << c.name;
        EXPECT_GT(overlay->geometry().dim, 0.99) << c.name;
        EXPECT_EQ(rig.log, std::vector<std::string>{"shown"}) << c.name;
        // The long press was no click on the row.
        EXPECT_EQ(rig.clicks, 0) << c.name;

        rig.tap(c.at(rig));
        rig.clock.elapse(400ms);
        EXPECT_EQ(rig.log, c.log) << c.name;
        EXPECT_FALSE(rig.overlay()) << c.name;
        EXPECT_EQ(LongPressSession::of(rig.engine).depth(), 0) << c.name;

        // The next long press works.
        rig.log.clear();
        rig.openMenu();
        ASSERT_TRUE(rig.overlay()) << c.name;
        EXPECT_EQ(rig.log, std::vector<std::string>{"shown"}) << c.name;
    }
}

// The menu closed by a tap beside it fades for 300 ms; a finger on the row meanwhile reaches the
// row: a tap clicks it, a hold opens its menu again once the fade is over.
TEST(TouchContextMenu, WhileTheClosedMenuFadesAFingerReachesTheRowBelowIt) {
    struct Case {
        const char* name;
        std::chrono::milliseconds hold;
        int clicks;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"tap", 40ms, 1, {"shown", "hidden"}},
        {"hold", 1000ms, 0, {"shown", "hidden", "shown"}},
    };
    for (const Case& c : cases) {
        TouchRig rig;
        rig.openMenu();
        const auto closed = rig.overlay();
        ASSERT_TRUE(closed) << c.name;
        rig.tap(QPointF(760, 560));
        rig.clock.elapse(100ms);
        ASSERT_TRUE(closed->hiding()) << c.name;
        rig.down(kLiftedRow.center());
        rig.clock.elapse(c.hold);
        rig.up(kLiftedRow.center());
        rig.clock.elapse(32ms);
        EXPECT_EQ(rig.clicks, c.clicks) << c.name;
        rig.clock.elapse(400ms);
        EXPECT_EQ(rig.log, c.log) << c.name;
        // The closed menu has gone; the hold's own menu stays open.
        const auto shown = rig.overlay();
        EXPECT_EQ(bool(shown), c.log.size() == 3) << c.name;
        if (shown) {
            EXPECT_NE(shown, closed) << c.name;
            EXPECT_EQ(shown->menuFactor(), 1) << c.name;
            EXPECT_FALSE(shown->hiding()) << c.name;
        }
    }
}

TEST(TouchContextMenu, LetGoBeforeTheLongPressTheLiftFallsBackAndTheRowIsTapped) {
    TouchRig rig;
    rig.down(kLiftedRow.center());
    rig.clock.elapse(200ms);
    ASSERT_TRUE(rig.overlay());
    rig.up(kLiftedRow.center());
    EXPECT_EQ(rig.clicks, 1);
    rig.clock.elapse(600ms);
    EXPECT_FALSE(rig.overlay());
    EXPECT_EQ(rig.log, (std::vector<std::string>{"hidden"}));
    EXPECT_EQ(LongPressSession::of(rig.engine).depth(), 0);
    // A finger moved away before 150 ms starts nothing at all.
    rig.log.clear();
    rig.down(kLiftedRow.center());
    QTest::touchEvent(&rig.window, rig.touch).move(0, (kLiftedRow.center() + QPointF(0, 40)).toPoint());
    rig.clock.elapse(1000ms);
    EXPECT_FALSE(rig.overlay());
    rig.up(kLiftedRow.center() + QPointF(0, 40));
    EXPECT_TRUE(rig.log.empty());
}

TEST(TouchContextMenu, ATouchCancelledMidLiftLeavesNothingStuck) {
    // Cancelled while lifting, before and after the long press is recognised.
    for (const int cancelAtMs : {200, 400}) {
        TouchRig rig;
        rig.down(kLiftedRow.center());
        rig.clock.elapse(std::chrono::milliseconds(cancelAtMs));
        ASSERT_TRUE(rig.overlay()) << cancelAtMs;
        QTouchEvent cancel(QEvent::TouchCancel, rig.touch);
        QCoreApplication::sendEvent(rig.window.windowHandle(), &cancel);
        rig.clock.elapse(1500ms);
        EXPECT_FALSE(rig.overlay()) << cancelAtMs;
        EXPECT_EQ(LongPressSession::of(rig.engine).depth(), 0) << cancelAtMs;
        EXPECT_EQ(rig.log, (std::vector<std::string>{"hidden"})) << cancelAtMs;
        EXPECT_EQ(rig.touchesEnded, 1) << cancelAtMs;
        // The next long press works.
        rig.log.clear();
        rig.openMenu();
        EXPECT_TRUE(rig.overlay()) << cancelAtMs;
        EXPECT_EQ(rig.log, std::vector<std::string>{"shown"}) << cancelAtMs;
    }
}

TEST(TouchContextMenu, TheWindowClosedWithTheMenuOpenLeavesNothingStuck) {
    // The window's content goes with the menu open (after the finger's lift, or under it); the
    // engine stays (another window of it), or ends with the window before the event loop runs
    // again: the session's end, which comes from the event loop, then finds no scope to close.
    for (const bool engineEnds : {false, true}) {
        for (const bool fingerDown : {false, true}) {
            TouchRig rig;
            rig.down(kLiftedRow.center());
            rig.clock.elapse(1000ms);
            if (!fingerDown) rig.up(kLiftedRow.center());
            rig.clock.elapse(32ms);
            ASSERT_TRUE(rig.overlay());
            rig.window.hide();
            delete rig.row;
            rig.row = nullptr;
            for (auto* child : rig.window.findChildren<QWidget*>(QStringLiteral("liftOverlay"), Qt::FindChildrenRecursively)) delete child;
            if (engineEnds) rig.ownEngine.reset();
            rig.clock.elapse(1500ms);
            // The screen hears once that its menu has gone.
            EXPECT_EQ(rig.log, (std::vector<std::string>{"shown", "hidden"})) << engineEnds << fingerDown;
            if (engineEnds) continue;
            EXPECT_EQ(LongPressSession::of(rig.engine).depth(), 0) << fingerDown;
            EXPECT_EQ(LongPressSession::of(rig.engine).pendingCleanups(), 0u) << fingerDown;
            // No machine goes on ticking for the finger the closed window held.
            EXPECT_EQ(rig.clock.pendingTimers(), 0u) << fingerDown;
        }
    }
}

TEST(TouchContextMenu, AFingerThatPullsTheLiftedRowAwayHandsItOverToItsDrag) {
    struct Case {
        const char* name;
        std::chrono::milliseconds pullAfter;
        QPointF pull;
        bool starts;  // what the drag starter answers
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        // While it lifts, once the long press is recognised: 20 px are enough.
        {"lifting, 30 px", 400ms, {0, 30}, true, {"hidden"}},
        // The menu open: a pull down beyond 80 px (the menu is told it has gone).
        {"menu open, 100 px", 1000ms, {0, 100}, true, {"shown", "hidden"}},
        // A starter that starts nothing ends the interaction.
        {"menu open, no drag", 1000ms, {0, 100}, false, {"shown", "hidden"}},
    };
    for (const Case& c : cases) {
        TouchRig rig;
        struct Started {
            QPointF at;
            int pointer = -1;
            std::optional<TargetedWidgetSnapshot> picture;
            std::function<void()> done;
        };
        std::vector<Started> started;
        rig.row->touchMenu().setDragStarter([&](QPointF at, int pointer, std::optional<TargetedWidgetSnapshot> picture, std::function<void()> done) {
            started.push_back({at, pointer, std::move(picture), std::move(done)});
            return c.starts;
        });
        const QPointF from = kLiftedRow.center();
        rig.down(from);
        rig.clock.elapse(c.pullAfter);
        QTest::touchEvent(&rig.window, rig.touch).move(0, (from + c.pull).toPoint());
        rig.clock.elapse(300ms);  // the 200 ms turn into the drag image, then the hand-over
        ASSERT_EQ(started.size(), 1u) << c.name;
        EXPECT_EQ(started[0].at, rig.window.mapToGlobal(from + c.pull)) << c.name;
        EXPECT_EQ(started[0].pointer, 0) << c.name;
        // The overlay's picture of the lifted row, centred on the finger (window coordinates).
        ASSERT_TRUE(started[0].picture) << c.name;
        EXPECT_EQ(started[0].picture->rect.center(), from + c.pull) << c.name;
        if (c.starts) {
            // The overlay stays until the drag first reports.
            EXPECT_TRUE(rig.overlay()) << c.name;
            started[0].done();
        }
        rig.clock.elapse(100ms);
        EXPECT_FALSE(rig.overlay()) << c.name;
        EXPECT_EQ(rig.log, c.log) << c.name;
        rig.up(from + c.pull);
        rig.clock.elapse(1500ms);
        EXPECT_EQ(rig.clicks, 0) << c.name;
        EXPECT_EQ(LongPressSession::of(rig.engine).depth(), 0) << c.name;
        // Told once, once the drag was handed over (or none started).
        EXPECT_EQ(rig.touchesEnded, 1) << c.name;
        // The next long press works.
        rig.log.clear();
        rig.openMenu();
        EXPECT_TRUE(rig.overlay()) << c.name;
        EXPECT_EQ(rig.touchesEnded, 1) << c.name;
    }
}

}  // namespace
}  // namespace zyn::drag_interaction
