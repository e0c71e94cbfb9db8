#include "kit/async/fake_clock.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QPaintEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

using namespace std::chrono_literals;

// Vertical black and white stripes, 8 pixels each, shifted by `offset`.
class Stripes final : public QWidget {
public:
    using QWidget::QWidget;
    double offset = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int x = -16 + int(offset) % 16; x < width(); x += 16) p.fillRect(x, 0, 8, height(), Qt::black);
    }
};

class Solid final : public QWidget {
public:
    Solid(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

struct Mean {
    double r = 0, g = 0, b = 0;
    double maxRedOverGreen = 0;
};
Mean meanOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Mean m;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            m.r += qRed(p);
            m.g += qGreen(p);
            m.b += qBlue(p);
            m.maxRedOverGreen = std::max(m.maxRedOverGreen, double(qRed(p) - qGreen(p)));
        }
    }
    const double n = double(argb.width()) * argb.height();
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
}

class BackdropTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
    QWidget window;
    Stripes* stripes = nullptr;

    void SetUp() override {
        window.resize(400, 300);
        stripes = new Stripes(&window);
        stripes->setGeometry(window.rect());
    }
};

TEST_F(BackdropTest, BlursWhatIsBehindAndNothingAbove) {
    struct Case {
        BackdropBlend blend;
        double sigma;
    } cases[] = {{BackdropBlend::source, 10}, {BackdropBlend::sourceIn, 46.688}, {BackdropBlend::color, 15}};
    for (const Case& c : cases) {
        QWidget panel(&window);  // the blur sits in a panel above the stripes
        panel.setGeometry(100, 80, 200, 120);
        auto* blur = new BackdropBlur({.sigma = c.sigma, .blend = c.blend}, &panel);
        blur->setGeometry(panel.rect());
        // Above the blur: its own content and, in the window, a red square over it.
        auto* content = new Solid(Qt::red, &panel);
        content->setGeometry(10, 10, 30, 30);
        Solid above(Qt::red, &window);
        above.setGeometry(150, 100, 60, 60);
        if (!window.isVisible()) window.show();
        QApplication::processEvents();
        panel.show();
        above.show();
        clock.advance(32ms);
        ASSERT_FALSE(blur->blurred().isNull());
        const Mean behind = meanOf(blur->behind());
        const Mean blurred = meanOf(blur->blurred());
        // The stripes, half black and half white: the blur keeps their mean.
        EXPECT_NEAR(behind.g, 127.5, 3);
        EXPECT_NEAR(blurred.g, behind.g, 3) << int(c.blend);
        EXPECT_NEAR(blurred.b, behind.b, 3);
        // No red from above: the picture stays grey.
        EXPECT_LE(blurred.maxRedOverGreen, 2) << int(c.blend);
        EXPECT_LE(behind.maxRedOverGreen, 0);
        const QImage g = blur->blurred().convertToFormat(QImage::Format_ARGB32);
        // Blurred: away from the edges a pixel is near grey; the colour blend keeps the
        // luminosity of the stripes themselves.
        const QImage b = blur->behind().convertToFormat(QImage::Format_ARGB32);
        if (c.blend == BackdropBlend::color) {
            EXPECT_NEAR(qGreen(g.pixel(100, 60)), qGreen(b.pixel(100, 60)), 2);
        } else {
            EXPECT_NEAR(qGreen(g.pixel(100, 60)), 127, c.sigma > 12 ? 6 : 20);
        }
    }
}

// What lies behind is taken where it lies, also a widget drawn through a graphics effect inside
// what is behind (a page card that clips its content to its rounded shape, or one fading): it was
// clipped where it lies in the window instead of where it lies in the picture, and what is below
// it showed in its place. Such a widget that is itself a sibling below the blur's panel drew
// nothing at all (the page below showed instead).
TEST_F(BackdropTest, WhatIsBehindIsTakenWhereItLiesAlsoThroughAGraphicsEffect) {
    // The card inside a page below the panel, or itself a sibling right below the panel.
    for (const bool inPage : {true, false}) {
        for (const bool clipped : {true, false}) {
            SCOPED_TRACE(std::string(inPage ? "in a page, " : "a sibling, ") + (clipped ? "clipped" : "faded"));
            Solid page(Qt::green, &window);
            page.setGeometry(window.rect());
            auto* card = new Solid(Qt::blue, inPage ? static_cast<QWidget*>(&page) : &window);
            card->setGeometry(50, 40, 200, 150);
            auto* effect = new TransformEffect(card);
            if (clipped) {
                QPainterPath shape;
                shape.addRoundedRect(QRectF(card->rect()), 20, 20);
                effect->setClipPath(shape);
            } else {
                effect->setOpacity(0.5);
            }
            card->setGraphicsEffect(effect);
            QWidget panel(&window);
            panel.setGeometry(120, 100, 200, 120);
            auto* blur = new BackdropBlur({.sigma = 0}, &panel);
            blur->setGeometry(panel.rect());
            if (!window.isVisible()) window.show();
            page.show();
            card->show();
            panel.show();
            QApplication::processEvents();
            clock.advance(32ms);
            const QImage behind = blur->behind().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(behind.isNull());
            // The card's part (the window's 120..249 × 100..189), and the page beside and below it.
            const QColor inCard(behind.pixel(20, 20));
            EXPECT_GT(inCard.blue(), 100) << inCard.name().toStdString();
            EXPECT_LT(inCard.green(), clipped ? 10 : 140) << inCard.name().toStdString();
            EXPECT_EQ(QColor(behind.pixel(170, 20)), QColor(Qt::green));
            EXPECT_EQ(QColor(behind.pixel(20, 110)), QColor(Qt::green));
            if (!inPage) delete card;
        }
    }
}

// Two pictures of one size alike but for at most 1 % of their pixels (a channel off by more than
// 24), as antialiased or smoothed edges differ.
void expectAlike(const QImage& screen, const QImage& behind) {
    ASSERT_EQ(behind.size(), screen.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb a = screen.pixel(x, y), b = behind.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (d <= 24) continue;
            if (!differing++) first = QPoint(x, y);
        }
    }
    EXPECT_LT(differing, screen.width() * screen.height() / 100)
        << differing << " differ, the first at " << first.x() << "," << first.y() << ": screen " << QColor(screen.pixel(first)).name().toStdString()
        << ", behind " << QColor(behind.pixel(first)).name().toStdString();
}

// Idle frames after the blur's first picture: inside an ancestor drawn through an effect, its
// repaint repaints what is behind, unchanged, so one more picture may be taken, and no more.
void expectIdle(const BackdropBlur& blur, FakeClock& clock) {
    for (int frame = 0; frame < 2; ++frame) {
        QApplication::processEvents();
        clock.advance(std::chrono::milliseconds(32));
    }
    const int settled = blur.grabCount();
    EXPECT_LE(settled, 2);
    for (int frame = 0; frame < 4; ++frame) {
        QApplication::processEvents();
        clock.advance(std::chrono::milliseconds(32));
    }
    EXPECT_EQ(blur.grabCount(), settled) << "a picture every frame of an idle window";
}

// Inside an ancestor drawn through its own transform effect (a card clipped to its rounded shape,
// a dialog's content fading and growing as it opens), what lies behind the blur is what the screen
// shows there: the ancestor's own paint and what it holds below the blur, clipped, faded and
// scaled by the effect, over what is below the ancestor. The ancestor's own paint was missing (Qt
// renders such a widget as nothing there): the stripes below the card showed in its place.
TEST_F(BackdropTest, InsideAnAncestorDrawnThroughItsEffectWhatIsBehindIsWhatTheScreenShows) {
    struct Look {
        const char* name;
        std::function<void(TransformEffect&, const QWidget& card)> apply;
        // Where the blur lies in the card (none: over all of it).
        std::optional<QRect> blurRect = std::nullopt;
    } looks[] = {
        {"clipped", [](TransformEffect& effect, const QWidget& card) {
             QPainterPath shape;
             shape.addRoundedRect(QRectF(card.rect()), 40, 40);
             effect.setClipPath(shape);
         }},
        {"faded", [](TransformEffect& effect, const QWidget&) { effect.setOpacity(0.5); }},
        {"scaled", [](TransformEffect& effect, const QWidget&) { effect.setScale(0.8); }},
        // Scaled down, what shows at the blur's edges lies beyond them in the card (the red part
        // right of it).
        {"scaled, the blur inside the card", [](TransformEffect& effect, const QWidget&) { effect.setScale(0.8); }, QRect(80, 40, 120, 140)},
        {"all three", [](TransformEffect& effect, const QWidget& card) {
             QPainterPath shape;
             shape.addRoundedRect(QRectF(card.rect()), 40, 40);
             effect.setClipPath(shape);
             effect.setOpacity(0.7);
             effect.setScale(0.9);
         }},
    };
    window.show();
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        QWidget card(&window);  // blue, its right part held red below the blur
        card.setGeometry(50, 40, 300, 220);
        card.setAutoFillBackground(true);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, Qt::blue);
        card.setPalette(palette);
        auto* held = new Solid(Qt::red, &card);
        held->setGeometry(200, 0, 100, 220);
        auto* effect = new TransformEffect(&card);
        look.apply(*effect, card);
        card.setGraphicsEffect(effect);
        auto* blur = new BackdropBlur({.sigma = 0}, &card);
        const QRect placed = look.blurRect.value_or(card.rect());
        blur->setGeometry(placed);
        blur->hide();
        card.show();
        QApplication::processEvents();
        // The screen without the blur, where the blur lies.
        const QImage screen = window.grab(placed.translated(card.pos())).toImage().convertToFormat(QImage::Format_ARGB32);
        blur->show();
        QApplication::processEvents();
        clock.advance(32ms);
        const QImage behind = blur->behind().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(behind.size(), screen.size());
        // Alike but for the antialiased edges of the shape and the smoothed ones of the scaling.
        expectAlike(screen, behind);
        // The card's own blue shows in its middle (it is no stripe).
        const QColor middle(behind.pixel(placed.width() / 2 - 10, placed.height() / 2));
        EXPECT_GT(middle.blue(), middle.red() + 60) << middle.name().toStdString();
        EXPECT_EQ(blur->grabCount(), 1);
        expectIdle(*blur, clock);
    }
}

// Inside an ancestor drawn through another effect of Qt's (a page fading through an opacity
// effect, with or without a mask), what lies behind the blur is again what the screen shows: the
// ancestor's own paint and what it holds below the blur, faded, over what is below the ancestor.
// Qt rendered such an ancestor as nothing there. Taking the picture (the effect turned off and on
// for it) repaints nothing.
TEST_F(BackdropTest, InsideAnAncestorFadedThroughAnOpacityEffectWhatIsBehindIsWhatTheScreenShows) {
    struct Look {
        const char* name;
        double opacity;
        std::optional<QBrush> mask = std::nullopt;
    } looks[] = {
        {"faded", 0.5},
        {"faded with a mask", 0.8, [] {
             QLinearGradient fading(0, 0, 300, 0);
             fading.setColorAt(0, Qt::black);
             fading.setColorAt(1, Qt::transparent);
             return QBrush(fading);
         }()},
    };
    window.show();
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        QWidget page(&window);  // blue, its right part held red below the blur
        page.setGeometry(50, 40, 300, 220);
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Qt::blue);
        page.setPalette(palette);
        auto* held = new Solid(Qt::red, &page);
        held->setGeometry(200, 0, 100, 220);
        auto* effect = new QGraphicsOpacityEffect(&page);
        effect->setOpacity(look.opacity);
        if (look.mask) effect->setOpacityMask(*look.mask);
        page.setGraphicsEffect(effect);
        auto* blur = new BackdropBlur({.sigma = 0}, &page);
        blur->setGeometry(page.rect());
        blur->hide();
        page.show();
        QApplication::processEvents();
        const QImage screen = window.grab(page.geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
        blur->show();
        QApplication::processEvents();
        clock.advance(32ms);
        expectAlike(screen, blur->behind().convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(blur->grabCount(), 1);
        expectIdle(*blur, clock);
    }
}

// Counts the paint events a widget gets.
class Paints final : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// New props that leave the pictures as they were (the opacity, say) still repaint the blur.
TEST_F(BackdropTest, PropsThatKeepThePicturesStillRepaintTheBlur) {
    auto* blur = new BackdropBlur({.sigma = 4}, &window);
    blur->setGeometry(48, 50, 200, 100);
    window.show();
    QApplication::processEvents();
    clock.advance(32ms);
    QApplication::processEvents();
    Paints paints(blur);
    blur->setProps({.sigma = 4, .opacity = 0.5});
    QApplication::processEvents();
    clock.advance(32ms);
    QApplication::processEvents();
    EXPECT_EQ(blur->grabCount(), 2);
    EXPECT_GE(paints.count, 1);
}

TEST_F(BackdropTest, OnePicturePerFrameWhileTheBackdropMovesNoneWhileIdle) {
    auto* blur = new BackdropBlur({.sigma = 20}, &window);
    blur->setGeometry(50, 50, 200, 100);
    window.show();
    QApplication::processEvents();  // the window's first expose
    clock.advance(32ms);
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    const int idleGrabs = blur->grabCount();
    EXPECT_EQ(idleGrabs, 1);
    clock.advance(500ms);
    EXPECT_EQ(blur->grabCount(), idleGrabs);
    // The stripes slide for 160 ms.
    AnimationDriver slide(stripes, {160, -1, 0, 1, 0});
    slide.addListener([&] {
        stripes->offset = slide.value() * 64;
        stripes->update();
    });
    slide.forward();
    // Its first frame runs at once, at the slide's start (nothing moved yet); the others follow
    // one period apart.
    clock.flush();
    QApplication::processEvents();
    const auto framesBefore = frames.frameCount();
    const int grabsBefore = blur->grabCount();
    // Frame by frame, with the event loop's turn (which paints) after each.
    for (int i = 0; i < 10; ++i) {
        clock.advance(16ms);
        QApplication::processEvents();
    }
    const auto movingFrames = frames.frameCount() - framesBefore;
    const int movingGrabs = blur->grabCount() - grabsBefore;
    EXPECT_GE(movingFrames, 9);
    EXPECT_GE(stripes->paints, 9);
    // Each frame's repaint is seen by the next frame: one picture per frame, never more.
    EXPECT_LE(movingGrabs, movingFrames);
    EXPECT_GE(movingGrabs, movingFrames - 1);
    clock.advance(64ms);
    const int settled = blur->grabCount();
    clock.advance(500ms);
    EXPECT_EQ(blur->grabCount(), settled);
    // Something stacked above the blur repainting takes no picture either.
    Solid above(Qt::red, &window);
    above.setGeometry(60, 60, 40, 40);
    above.show();
    QApplication::processEvents();
    clock.advance(32ms);
    const int withAbove = blur->grabCount();
    above.update();
    QApplication::processEvents();  // it repaints over the blur, which covers what is below
    clock.advance(100ms);
    EXPECT_EQ(blur->grabCount(), withAbove);
}

// A hidden blur lets its pictures go; shown again, it takes a new one.
TEST_F(BackdropTest, AHiddenBlurKeepsNoPicture) {
    auto* blur = new BackdropBlur({.sigma = 20}, &window);
    blur->setGeometry(50, 50, 200, 100);
    window.show();
    QApplication::processEvents();
    clock.advance(32ms);
    ASSERT_FALSE(blur->blurred().isNull());
    const int grabs = blur->grabCount();
    blur->hide();
    EXPECT_TRUE(blur->blurred().isNull());
    EXPECT_TRUE(blur->behind().isNull());
    blur->show();
    QApplication::processEvents();
    clock.advance(32ms);
    EXPECT_FALSE(blur->blurred().isNull());
    EXPECT_EQ(blur->grabCount(), grabs + 1);
}

// A quarter-size picture of what is behind gives the full-size blur's result at a large sigma:
// the same size, the same colours where they lie (red behind the left half, blue behind the
// right), and no picture of what is behind unless it shows.
TEST_F(BackdropTest, AQuarterSizePictureBlursLikeTheFullOne) {
    Solid red(Qt::red, &window), blue(Qt::blue, &window);
    red.setGeometry(0, 0, 200, 300);
    blue.setGeometry(200, 0, 200, 300);
    window.show();
    QApplication::processEvents();
    struct Taken {
        QImage blurred, behind;
    };
    // One blur at a time over the halves: its pictures once taken.
    const auto take = [&](BackdropBlur::Props props) {
        BackdropBlur blur(props, &window);
        blur.setGeometry(100, 50, 200, 200);
        blur.show();
        clock.advance(32ms);
        return Taken{blur.blurred(), blur.behind()};
    };
    const Taken full = take({.sigma = 40});
    const Taken quarter = take({.sigma = 40, .pictureScale = 0.25});
    const Taken faded = take({.sigma = 40, .opacity = 0.5, .pictureScale = 0.25});
    ASSERT_FALSE(quarter.blurred.isNull());
    EXPECT_EQ(quarter.blurred.size(), full.blurred.size());
    const QImage a = full.blurred.convertToFormat(QImage::Format_ARGB32);
    const QImage b = quarter.blurred.convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : {QPoint(20, 100), QPoint(100, 100), QPoint(180, 100), QPoint(100, 10)}) {
        EXPECT_NEAR(qRed(a.pixel(at)), qRed(b.pixel(at)), 12) << at.x() << "," << at.y();
        EXPECT_NEAR(qBlue(a.pixel(at)), qBlue(b.pixel(at)), 12) << at.x() << "," << at.y();
    }
    EXPECT_GT(qRed(b.pixel(20, 100)), qBlue(b.pixel(20, 100)) + 40);
    EXPECT_GT(qBlue(b.pixel(180, 100)), qRed(b.pixel(180, 100)) + 40);
    EXPECT_TRUE(quarter.behind.isNull());
    EXPECT_FALSE(full.behind.isNull());
    EXPECT_EQ(faded.behind.size(), full.behind.size());
}

// A leaf that notes whether its painter could begin, moving its origin as many widgets do.
class Leaf final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0, refused = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        if (!p.isActive()) ++refused;
        p.translate(2, 2);
        p.fillRect(QRect(0, 0, 10, 10), Qt::red);
    }
};

// A transform effect at rest (scale 1, opacity 1, no clip) over a widget drawn through an effect
// of its own: painted on the screen, every painter below begins and nothing complains. (Drawn
// straight, the inner effect began a second painter on the window's surface while the outer one
// held it: "QPainter::begin: A paint device can only be painted by one painter at a time.", then
// "QPainter::translate: Painter not active", and the leaf painted nothing.)
TEST(TransformEffectTest, AtRestOverAnotherEffectEveryPainterBelowBegins) {
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.startsWith(QStringLiteral("QPainter")) || message.startsWith(QStringLiteral("QWidgetEffectSource"))) messages << message;
    });
    struct Case {
        const char* name;
        double outerOpacity, innerOpacity;
    } cases[] = {
        {"both at rest", 1.0, 1.0},
        {"the inner one faded", 1.0, 0.5},
        {"the outer one faded", 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QWidget window;
        window.resize(200, 200);
        auto* outer = new QWidget(&window);
        outer->setGeometry(10, 10, 180, 180);
        auto* inner = new QWidget(outer);
        inner->setGeometry(10, 10, 150, 150);
        auto* leaf = new Leaf(inner);
        leaf->setGeometry(10, 10, 50, 50);
        auto* outerEffect = new TransformEffect(outer);
        outerEffect->setOpacity(c.outerOpacity);
        outer->setGraphicsEffect(outerEffect);
        auto* innerEffect = new TransformEffect(inner);
        innerEffect->setOpacity(c.innerOpacity);
        inner->setGraphicsEffect(innerEffect);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        leaf->repaint();
        EXPECT_GT(leaf->paints, 0);
        EXPECT_EQ(leaf->refused, 0);
        EXPECT_EQ(messages, QStringList());
    }
    qInstallMessageHandler(previous);
}

// A child that keeps the rectangle of each paint it gets.
class PaintRects final : public QWidget {
public:
    PaintRects(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}
    std::vector<QRegion> regions;

protected:
    void paintEvent(QPaintEvent* event) override {
        regions.push_back(event->region());
        QPainter p(this);
        p.fillRect(rect(), color_);
        p.fillRect(QRect(width() / 2 - 5, height() / 2 - 5, 10, 10), Qt::yellow);
    }

private:
    QColor color_;
};

// A card clipped to its rounded rectangle: drawn away from its corners straight and its corners
// through small pictures, it shows what the clip drawn through a picture of the whole card shows,
// on the screen and in a grab, with a child over a corner and after repaints; a repaint inside
// the card paints that part of the child, where the picture of the whole card painted all of it.
// The same while a child over another corner fades through an effect of its own (a row of a
// list growing in): the exposed part then goes through a picture of itself, the same pixels as
// the whole picture's, and the rest of the card is not painted again.
TEST(TransformEffectTest, ARoundedClipDrawsWhatTheWholePictureDrawsAndRepaintsOnlyWhatChanged) {
    for (const bool fading : {false, true})
    for (const double radius : {12.0, 40.0, 0.5}) {
        SCOPED_TRACE(radius);
        SCOPED_TRACE(fading ? "a child fading inside" : "no effect inside");
        struct Card {
            QWidget window;
            PaintRects* body = nullptr;
            PaintRects* corner = nullptr;
            PaintRects* faded = nullptr;
            TransformEffect* effect = nullptr;
        } rounded, pictured;
        for (Card* card : {&rounded, &pictured}) {
            card->window.resize(300, 240);
            card->window.setAutoFillBackground(true);
            QPalette palette = card->window.palette();
            palette.setColor(QPalette::Window, Qt::white);
            card->window.setPalette(palette);
            auto* frame = new PaintRects(Qt::blue, &card->window);
            frame->setGeometry(20, 20, 260, 200);
            card->body = new PaintRects(Qt::green, frame);
            card->body->setGeometry(50, 50, 160, 100);
            // Over the card's bottom left corner, which the clip rounds.
            card->corner = new PaintRects(Qt::red, frame);
            card->corner->setGeometry(0, 140, 60, 60);
            if (fading) {
                // Over the top right corner, half transparent.
                card->faded = new PaintRects(Qt::magenta, frame);
                card->faded->setGeometry(200, 0, 60, 40);
                setFadeOpacity(card->faded, 0.5);
            }
            auto* effect = new TransformEffect(frame);
            card->effect = effect;
            if (card == &rounded) {
                effect->setRoundedClip(frame->rect(), radius);
            } else {
                QPainterPath shape;
                shape.addRoundedRect(QRectF(frame->rect()), radius, radius);
                effect->setClipPath(shape);
            }
            frame->setGraphicsEffect(effect);
            card->window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card->window));
            QApplication::processEvents();
        }
        const auto screenOf = [](Card& card) {
            return card.window.screen()->grabWindow(card.window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage expected = pictured.window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        expectAlike(expected, rounded.window.grab().toImage().convertToFormat(QImage::Format_ARGB32));
        expectAlike(expected, screenOf(rounded));
        EXPECT_EQ(screenOf(rounded), screenOf(pictured)) << "the same pixels as the whole picture's";
        if (fading) {
            // Seen through its fade: neither its own colour nor the card's.
            const QColor through(screenOf(rounded).pixel(20 + 230, 20 + 20));
            EXPECT_NE(through, QColor(Qt::magenta));
            EXPECT_NE(through, QColor(Qt::blue));
        }
        // The corner's outermost pixel is the window's, the card's inside is the card's.
        const QImage shown = screenOf(rounded);
        if (radius > 4) {
            EXPECT_EQ(QColor(shown.pixel(20, 219)), QColor(Qt::white));
        }
        EXPECT_EQ(QColor(shown.pixel(25, 215 - int(radius))), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(150, 120)), QColor(Qt::yellow));
        // A repaint inside the card: the part asked for, there and on the screen.
        const auto area = [](const QRegion& region) {
            int pixels = 0;
            for (const QRect& part : region) pixels += part.width() * part.height();
            return pixels;
        };
        for (Card* card : {&rounded, &pictured}) {
            card->body->regions.clear();
            card->corner->regions.clear();
            if (card->faded) card->faded->regions.clear();
            card->body->update(QRect(10, 10, 20, 20));
            card->corner->update();
            QApplication::processEvents();
        }
        if (fading) {
            EXPECT_TRUE(rounded.faded->regions.empty()) << "the fading child, away from what changed, is not painted again";
            EXPECT_FALSE(pictured.faded->regions.empty());
            // The body's part and the corner, far apart, went through a picture each (20 × 20 and
            // 60 × 60), not through one of the card between them (80 × 140).
            EXPECT_GT(rounded.effect->picturedPixels(), 0);
            EXPECT_LE(rounded.effect->picturedPixels(), 20 * 20 + 60 * 60);
        }
        EXPECT_EQ(screenOf(rounded), screenOf(pictured)) << "the same pixels as the whole picture's after the repaints";
        // The body's part asked for, and where the corner's child overlaps it (10 × 10).
        ASSERT_FALSE(rounded.body->regions.empty());
        for (const QRegion& painted : rounded.body->regions) EXPECT_LE(area(painted), 20 * 20 + 10 * 10);
        ASSERT_FALSE(pictured.body->regions.empty());
        EXPECT_EQ(pictured.body->regions.back(), QRegion(pictured.body->rect()));
        EXPECT_FALSE(rounded.corner->regions.empty());
        expectAlike(expected, screenOf(rounded));
    }
}

TEST(ColorBlend, HueAndSaturationOfTheSourceLuminosityOfTheBackdrop) {
    auto one = [](QRgb c) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c);
        return image;
    };
    auto lum = [](QRgb c) { return 0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c); };
    struct Case {
        QRgb source, backdrop;
    } cases[] = {
        {0xFF808080, 0xFF202020},  // grey stays grey at the backdrop's luminosity
        {0xFF2590F2, 0xFFFFFFFF},  // onto white: white
        {0xFF2590F2, 0xFF404040},
        {0xFFF84F39, 0xFFC0C0C0},
    };
    for (const Case& c : cases) {
        const QRgb out = colorBlend(one(c.source), one(c.backdrop)).pixel(0, 0);
        EXPECT_NEAR(lum(out), lum(c.backdrop), 1.5) << std::hex << c.source << " " << c.backdrop;
        const int spread = std::max({qRed(out), qGreen(out), qBlue(out)}) - std::min({qRed(out), qGreen(out), qBlue(out)});
        const bool sourceGrey = qRed(c.source) == qGreen(c.source) && qGreen(c.source) == qBlue(c.source);
        if (sourceGrey) {
            EXPECT_LE(spread, 1);
        }
    }
    // A blue source onto mid grey keeps blue as the strongest channel.
    const QRgb blue = colorBlend(one(0xFF2590F2), one(0xFF404040)).pixel(0, 0);
    EXPECT_GT(qBlue(blue), qGreen(blue));
    EXPECT_GT(qGreen(blue), qRed(blue));
}

}  // namespace
}  // namespace kit
