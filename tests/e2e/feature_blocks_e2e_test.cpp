// The app's design gallery pages of the shared feature blocks as real windows under Xvfb, driven
// by real X input through xdotool: the people search (typing, the arrows moving the highlight,
// Enter picking, Escape), the confirmation (Enter confirms, Escape cancels), and rows dragged
// between drop lists through the window engine's native drags (the insertion line, a refusing
// list fading, a long list scrolling at its edge, a row's native context menu), and a file
// dragged in from another program's window.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace quillane::host {
namespace {

using namespace e2e;

struct Gallery {
    Xvfb xvfb;
    Runtime runtime;
    QProcess process;
    std::unique_ptr<LineReader> out;
    QString window;

    // `contextMenus`: QUILLANE_CONTEXT_MENUS for the gallery (none: the platform's menus).
    bool start(const QString& page, const QString& theme, const QString& contextMenus = {}) {
        if (xvfb.display().isEmpty()) return false;
        auto env = runtime.environment();
        env.insert("DISPLAY", xvfb.display());
        if (!contextMenus.isEmpty()) env.insert("QUILLANE_CONTEXT_MENUS", contextMenus);
        env.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QUILLANE_APP_GALLERY, {"--page", page, "--theme", theme});
        if (!process.waitForStarted(kTimeoutMs)) return false;
        out = std::make_unique<LineReader>(process);
        window = xdotool(xvfb.display(), {"search", "--sync", "--onlyvisible", "--name", "Zyn design gallery: " + page}).split('\n').first();
        if (window.isEmpty()) return false;
        xdotool(xvfb.display(), {"windowfocus", "--sync", window});
        return true;
    }
    // A line equal to `text` among those written after the first `from`.
    bool saysAfter(qsizetype from, const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            out->poll();
            for (qsizetype i = from; i < out->count(); ++i)
                if (out->line(i) == text) return true;
            QThread::msleep(20);
        }
        return false;
    }
    bool says(const QString& text) {
        return out->find([&](const QString& line) { return line == text; }, 5000).has_value();
    }
    void key(const QString& name) { xdotool(xvfb.display(), {"key", "--window", window, name}); }
    void clickAt(int x, int y) {
        xdotool(xvfb.display(), {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    }
    // Where the page said the centre of one of its things is ("<kind>: <name> at x,y").
    std::optional<QPoint> placeOf(const QString& kind, const QString& name) {
        const auto line = out->find([&](const QString& l) { return l.startsWith(kind + ": " + name + " at "); }, 5000);
        if (!line) return std::nullopt;
        const QStringList xy = line->mid(line->lastIndexOf(' ') + 1).split(',');
        return QPoint(xy[0].toInt(), xy[1].toInt());
    }
    // Where the page said a row's centre is ("row: <title> at x,y").
    std::optional<QPoint> rowAt(const QString& title) { return placeOf("row", title); }
    // A mouse drag from one place of the window to another, resting at the end for `restSeconds`
    // before the release: one xdotool run, since the drag's own event loop holds the page.
    void drag(QPoint from, QPoint to, const QString& restSeconds) {
        QStringList steps{"mousemove", "--window", window, QString::number(from.x()), QString::number(from.y()), "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
        for (int i = 1; i <= 4; ++i)
            steps << "mousemove" << "--window" << window << QString::number(from.x() + 6 * i) << QString::number(from.y() + 2 * i) << "sleep" << "0.1";
        for (int i = 1; i <= 8; ++i)
            steps << "mousemove" << "--window" << window << QString::number(from.x() + (to.x() - from.x()) * i / 8)
                  << QString::number(from.y() + (to.y() - from.y()) * i / 8) << "sleep" << "0.15";
        steps << "mousemove" << "--window" << window << QString::number(to.x() + 3) << QString::number(to.y()) << "sleep" << restSeconds << "mouseup" << "1";
        xdotool(xvfb.display(), steps);
    }
    // A line for the page's commands (the menus page reads them on its standard input).
    void send(const QString& line) {
        process.write((line + '\n').toUtf8());
        process.waitForBytesWritten(kTimeoutMs);
    }
    // The open menus as the page lists them ("menus" answered by "menus: <json>").
    QJsonArray menus() {
        const qsizetype from = out->count();
        send("menus");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            out->poll();
            for (qsizetype i = from; i < out->count(); ++i)
                if (out->line(i).startsWith("menus: ")) return QJsonDocument::fromJson(out->line(i).mid(7).toUtf8()).array();
            QThread::msleep(20);
        }
        return {};
    }
    // The open menus once there are `count` of them standing still (a menu grows into place), or
    // the last reading.
    QJsonArray openMenus(qsizetype count) {
        QJsonArray now, before;
        QElapsedTimer clock;
        clock.start();
        do {
            before = now;
            QThread::msleep(150);
            now = menus();
        } while ((now.size() != count || now != before) && clock.elapsed() < 5000);
        return now;
    }
    static QRect rectOf(const QJsonValue& rect) {
        const QJsonObject r = rect.toObject();
        return QRect(int(r["x"].toDouble()), int(r["y"].toDouble()), int(r["width"].toDouble()), int(r["height"].toDouble()));
    }
    // The window's picture (or, `withScreen`, the screen's where the window stands: a drag's
    // picture window included) in the folder QUILLANE_E2E_SHOTS names, when it names one.
    void grab(const QString& name, bool withScreen = false) {
        const QString shots = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
        if (shots.isEmpty()) return;
        const qsizetype before = out->count();
        send(QStringLiteral("%1 %2/%3.png").arg(withScreen ? "grabscreen" : "grab", shots, name));
        EXPECT_TRUE(saysAfter(before, "grabbed")) << name.toStdString();
    }
    // A finger of the page's touch screen (window coordinates).
    void touch(const char* step, int finger, QPoint at) {
        send(QStringLiteral("touch %1 %2 %3 %4").arg(QLatin1String(step)).arg(finger).arg(at.x()).arg(at.y()));
    }
    void tap(QPoint at) {
        touch("down", 2, at);
        QThread::msleep(60);
        touch("up", 2, at);
    }
    ~Gallery() {
        if (process.state() != QProcess::NotRunning) end_process(process);
    }
};

class FeatureBlocksTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FeatureBlocksTest, ThePeopleSearchFollowsTheArrowsAndPicksWithEnter) {
    Gallery g;
    ASSERT_TRUE(g.start("person search", GetParam()));
    // The page starts with "a" in the field: every person with an a, the first highlighted.
    ASSERT_TRUE(g.says("highlight: Ada Lovelace")) << g.out->transcript().toStdString();
    g.clickAt(200, 40);
    xdotool(g.xvfb.display(), {"type", "--delay", "40", "r"});  // "ar": Barbara, Margaret
    g.key("Down");
    g.key("Down");
    g.key("Up");
    g.key("Return");
    const auto picked = g.out->find([](const QString& line) { return line.startsWith("picked: "); }, 5000);
    ASSERT_TRUE(picked.has_value()) << g.out->transcript().toStdString();
    const QStringList lines = g.out->transcript().split('\n');
    // Over the two results of "ar" the first Down moves the highlight, the second stays on the
    // last row, Up comes back; Enter picks the highlighted one.
    QStringList highlights;
    for (const QString& line : lines)
        if (line.startsWith("highlight: ")) highlights << line.mid(11);
    EXPECT_EQ(highlights, QStringList({"Ada Lovelace", "Margaret Hamilton", "Barbara Liskov"})) << g.out->transcript().toStdString();
    EXPECT_EQ(*picked, "picked: Barbara Liskov");
    // Escape empties the field, a second Escape reaches the page.
    g.key("Escape");
    g.key("Escape");
    EXPECT_TRUE(g.says("escape")) << g.out->transcript().toStdString();
}

TEST_P(FeatureBlocksTest, TheConfirmationAnswersEnterAndEscape) {
    Gallery g;
    ASSERT_TRUE(g.start("blocks", GetParam()));
    const auto placed = g.out->find([](const QString& line) { return line.startsWith("ask button at "); }, 5000);
    ASSERT_TRUE(placed.has_value()) << g.out->transcript().toStdString();
    const QStringList xy = placed->mid(14).split(',');
    ASSERT_EQ(xy.size(), 2);
    struct Step {
        const char* key;
        const char* answer;
    } steps[] = {{"Return", "confirmation: confirmed"}, {"Escape", "confirmation: cancelled"}};
    for (const auto& step : steps) {
        g.out->poll();
        const qsizetype seen = g.out->count();
        g.clickAt(xy[0].toInt(), xy[1].toInt());
        ASSERT_TRUE(g.saysAfter(seen, "confirmation: asking")) << g.out->transcript().toStdString();
        g.key(step.key);
        EXPECT_TRUE(g.saysAfter(seen, step.answer)) << step.key << g.out->transcript().toStdString();
    }
}

TEST_P(FeatureBlocksTest, ARowDraggedIntoTheOtherListsSecondGapDrawsTheLineThereAndDropsAfterTheRowBeforeIt) {
    Gallery g;
    ASSERT_TRUE(g.start("drop list", GetParam()) && g.says("drop lists ready")) << g.out->transcript().toStdString();
    const auto from = g.rowAt("Water the plants");
    const auto first = g.rowAt("Weekly review");
    const auto second = g.rowAt("Pay the rent");
    ASSERT_TRUE(from && first && second) << g.out->transcript().toStdString();
    // A quarter into "Pay the rent": its upper half, the gap after "Weekly review".
    g.drag(*from, QPoint(second->x(), second->y() - 10), "0.5");
    EXPECT_TRUE(g.says("line: Tomorrow after Weekly review")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.says("faded: Done 0.3")) << "the refusing list fades while the drag is over the window" << g.out->transcript().toStdString();
    EXPECT_TRUE(g.says("drop: Water the plants after Weekly review in Tomorrow")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.says("faded: Done 1")) << "and comes back once it is over" << g.out->transcript().toStdString();
    EXPECT_TRUE(g.says("moved: Water the plants into Tomorrow")) << g.out->transcript().toStdString();
}

// A finger held on a row lifts it; pulled away the row drags through the window engine's native
// drag, which follows that finger (a QDrag would wait for a button release a finger never gives):
// over the other list's second gap the line shows, and the lift drops it there.
TEST_P(FeatureBlocksTest, ARowHeldAndPulledByAFingerIsDraggedIntoTheOtherList) {
    Gallery g;
    ASSERT_TRUE(g.start("drop list", GetParam()) && g.says("drop lists ready")) << g.out->transcript().toStdString();
    const auto from = g.rowAt("Water the plants");
    const auto second = g.rowAt("Pay the rent");
    ASSERT_TRUE(from && second) << g.out->transcript().toStdString();
    const QPoint to(second->x(), second->y() - 10);
    g.touch("down", 1, *from);
    QThread::msleep(700);
    for (int i = 1; i <= 10; ++i) {
        g.touch("move", 1, *from + (to - *from) * i / 10);
        QThread::msleep(60);
    }
    g.touch("move", 1, to + QPoint(0, 1));
    QThread::msleep(100);
    g.touch("move", 1, to);
    EXPECT_TRUE(g.says("line: Tomorrow after Weekly review")) << g.out->transcript().toStdString();
    // The row's lifted picture under the finger, over the line (the picture is a window of its own).
    g.grab("gallery-touch-drag-" + QString::fromLatin1(GetParam()), true);
    g.touch("up", 1, to);
    EXPECT_TRUE(g.says("drop: Water the plants after Weekly review in Tomorrow")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.says("moved: Water the plants into Tomorrow")) << g.out->transcript().toStdString();
}

TEST_P(FeatureBlocksTest, ADragRestingPastAListsBottomEdgeScrollsIt) {
    Gallery g;
    ASSERT_TRUE(g.start("drop list", GetParam()) && g.says("drop lists ready")) << g.out->transcript().toStdString();
    const auto from = g.rowAt("Call the garage");
    const auto top = g.rowAt("Someday idea 1");
    ASSERT_TRUE(from && top) << g.out->transcript().toStdString();
    // The long list is 360 high from 24 above its first row's centre: rest 30 above its bottom.
    g.drag(*from, QPoint(top->x(), top->y() - 24 + 360 - 30), "1.2");
    const auto scrolled = g.out->find([](const QString& l) { return l.startsWith("scrolled: Someday "); }, 5000);
    ASSERT_TRUE(scrolled.has_value()) << g.out->transcript().toStdString();
    EXPECT_GT(scrolled->mid(18).toInt(), 0);
    EXPECT_TRUE(g.out->find([](const QString& l) { return l.startsWith("drop: Call the garage after ") && l.endsWith(" in Someday"); }, 5000))
        << g.out->transcript().toStdString();
}

TEST_P(FeatureBlocksTest, AClickOnASectionsHeaderFoldsItsRowsAndTheNextUnfoldsThem) {
    Gallery g;
    ASSERT_TRUE(g.start("folding sections", GetParam()) && g.says("sections ready")) << g.out->transcript().toStdString();
    const auto today = g.placeOf("header", "Today");
    const auto later = g.placeOf("header", "Later");
    ASSERT_TRUE(today && later) << g.out->transcript().toStdString();
    g.clickAt(today->x(), today->y());
    EXPECT_TRUE(g.says("folded: Today")) << g.out->transcript().toStdString();
    g.clickAt(today->x(), today->y());
    EXPECT_TRUE(g.says("unfolded: Today 160")) << "four rows of 40" << g.out->transcript().toStdString();
    // "Later" starts folded; its header has not moved.
    g.clickAt(later->x(), later->y());
    EXPECT_TRUE(g.says("unfolded: Later 200")) << g.out->transcript().toStdString();
}

TEST_P(FeatureBlocksTest, ARightClickOnARowShowsItsNativeMenuAndEscapeClosesIt) {
    Gallery g;
    ASSERT_TRUE(g.start("drop list", GetParam()) && g.says("drop lists ready")) << g.out->transcript().toStdString();
    const auto row = g.rowAt("Call the garage");
    ASSERT_TRUE(row) << g.out->transcript().toStdString();
    xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(row->x()), QString::number(row->y()), "click", "3"});
    EXPECT_TRUE(g.says("menu shown: Call the garage")) << g.out->transcript().toStdString();
    xdotool(g.xvfb.display(), {"key", "Escape"});
    EXPECT_TRUE(g.says("menu hidden: Call the garage")) << g.out->transcript().toStdString();
}

// The menus page's drawn menus (QUILLANE_CONTEXT_MENUS=drawn): a right click opens target A's
// menu; the arrows walk into "Move to" and its nested "More", past the separator, and Return runs
// "Trash"; Escape closes a menu and runs nothing; at B, against the window's right edge, the
// submenu opens flipped to the left, so the key back out of it is Right.
TEST_P(FeatureBlocksTest, TheDrawnMenusWalkIntoTheirSubmenusByKeysAndEscapeRunsNothing) {
    Gallery g;
    ASSERT_TRUE(g.start("menus", GetParam(), "drawn") && g.says("menus ready")) << g.out->transcript().toStdString();
    const auto a = g.placeOf("target", "A");
    const auto b = g.placeOf("target", "B");
    ASSERT_TRUE(a && b) << g.out->transcript().toStdString();
    const auto openAt = [&](QPoint at, const QString& name) {
        const qsizetype from = g.out->count();
        xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(at.x()), QString::number(at.y()), "click", "3"});
        return g.saysAfter(from, "menu shown: " + name);
    };
    const auto keys = [&](const QStringList& names) {
        for (const QString& name : names) g.key(name);
    };

    const qsizetype opening = g.out->count();
    ASSERT_TRUE(openAt(*a, "A")) << g.out->transcript().toStdString();
    qsizetype from = g.out->count();
    // Open, Move to ▸ (Work, Home, More ▸ (Archive, Trash)).
    keys({"Down", "Down", "Right"});
    // "Move to" opens on the right of its menu.
    QJsonArray menus = g.openMenus(2);
    ASSERT_EQ(menus.size(), 2) << QJsonDocument(menus).toJson().toStdString();
    EXPECT_GT(g.rectOf(menus[1].toObject()["rect"]).left(), g.rectOf(menus[0].toObject()["rect"]).center().x()) << QJsonDocument(menus).toJson().toStdString();
    g.grab("gallery-drawn-submenu-" + QString::fromLatin1(GetParam()));
    keys({"Down", "Down", "Right", "Down", "Return"});
    EXPECT_TRUE(g.saysAfter(from, "menu action: Trash")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << g.out->transcript().toStdString();
    // The page's menu lines: the drawn menu opened once and closed once, its submenus no menus
    // of their own.
    EXPECT_TRUE(g.saysAfter(opening, R"({"menu":"drawn","open":false})")) << g.out->transcript().toStdString();
    QStringList menuLines;
    for (qsizetype i = opening; i < g.out->count(); ++i)
        if (g.out->line(i).startsWith(R"({"menu":)")) menuLines << g.out->line(i);
    EXPECT_EQ(menuLines, QStringList({R"({"menu":"drawn","open":true})", R"({"menu":"drawn","open":false})"})) << g.out->transcript().toStdString();

    ASSERT_TRUE(openAt(*a, "A")) << g.out->transcript().toStdString();
    from = g.out->count();
    keys({"Down", "Escape"});
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << g.out->transcript().toStdString();
    for (qsizetype i = from; i < g.out->count(); ++i) EXPECT_FALSE(g.out->line(i).startsWith("menu action: ")) << g.out->line(i).toStdString();

    // At the right edge "Move to" opens on the left of its menu, so Right, the key towards the
    // menu it came from, walks back out of it (to "Move to"; Up then reaches "Open").
    ASSERT_TRUE(openAt(*b, "B")) << g.out->transcript().toStdString();
    from = g.out->count();
    keys({"Down", "Down", "Right"});
    menus = g.openMenus(2);
    ASSERT_EQ(menus.size(), 2) << QJsonDocument(menus).toJson().toStdString();
    EXPECT_LT(g.rectOf(menus[1].toObject()["rect"]).right(), g.rectOf(menus[0].toObject()["rect"]).center().x()) << QJsonDocument(menus).toJson().toStdString();
    g.grab("gallery-drawn-submenu-flipped-" + QString::fromLatin1(GetParam()));
    keys({"Down", "Right", "Up", "Return"});
    EXPECT_TRUE(g.saysAfter(from, "menu action: Open")) << g.out->transcript().toStdString();
}

// The menus page's drawn menus under the pointer: resting on "Move to" opens its submenu beside
// it; the pointer goes on across "Move to"'s lower neighbour into the submenu, which stays open,
// and a click on "Home" runs it; a click beside the menu closes it running nothing.
TEST_P(FeatureBlocksTest, TheDrawnMenusOpenASubmenuUnderThePointerAndAClickRunsItsEntry) {
    Gallery g;
    ASSERT_TRUE(g.start("menus", GetParam(), "drawn") && g.says("menus ready")) << g.out->transcript().toStdString();
    const auto a = g.placeOf("target", "A");
    ASSERT_TRUE(a) << g.out->transcript().toStdString();
    const auto pointAt = [&](QPoint at) {
        xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(at.x()), QString::number(at.y())});
    };
    const auto itemOf = [](const QJsonArray& menus, int level, const QString& title) -> std::optional<QRect> {
        for (const QJsonValue& i : menus[level].toObject()["items"].toArray())
            if (i["title"].toString() == title) return Gallery::rectOf(i["rect"]);
        return std::nullopt;
    };
    const auto openA = [&] {
        const qsizetype from = g.out->count();
        xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(a->x()), QString::number(a->y()), "click", "3"});
        return g.saysAfter(from, "menu shown: A");
    };

    ASSERT_TRUE(openA()) << g.out->transcript().toStdString();
    QJsonArray menus = g.openMenus(1);
    ASSERT_EQ(menus.size(), 1) << QJsonDocument(menus).toJson().toStdString();
    const auto moveTo = itemOf(menus, 0, "Move to");
    ASSERT_TRUE(moveTo) << QJsonDocument(menus).toJson().toStdString();
    qsizetype from = g.out->count();
    pointAt(moveTo->center());
    menus = g.openMenus(2);
    ASSERT_EQ(menus.size(), 2) << QJsonDocument(menus).toJson().toStdString();
    const auto home = itemOf(menus, 1, "Home");
    ASSERT_TRUE(home) << QJsonDocument(menus).toJson().toStdString();
    // Down and to the right in steps, the first ones over the row under "Move to".
    const QPoint start = moveTo->center(), end = home->center();
    for (int i = 1; i <= 4; ++i) {
        pointAt(start + (end - start) * i / 4);
        QThread::msleep(40);
    }
    EXPECT_EQ(g.openMenus(2).size(), 2) << "the submenu stays open on the way to it";
    xdotool(g.xvfb.display(), {"click", "1"});
    EXPECT_TRUE(g.saysAfter(from, "menu action: Home")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << g.out->transcript().toStdString();

    QThread::msleep(600);
    ASSERT_TRUE(openA()) << g.out->transcript().toStdString();
    menus = g.openMenus(1);
    ASSERT_EQ(menus.size(), 1);
    from = g.out->count();
    const QRect menu = Gallery::rectOf(menus[0].toObject()["rect"]);
    xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(menu.right() + 60), QString::number(menu.bottom() + 60), "click", "1"});
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << g.out->transcript().toStdString();
    for (qsizetype i = from; i < g.out->count(); ++i) EXPECT_FALSE(g.out->line(i).startsWith("menu action: ")) << g.out->line(i).toStdString();
}

// The menus page's touch menus: a finger held on target A lifts it and opens its menu beside the
// preview; a tap on "Move to" opens its submenu over the menu, which shrinks behind it, and a tap
// on "More" a third level; a tap on the covered root menu closes the topmost submenu again;
// "Trash" runs and closes the menu.
TEST_P(FeatureBlocksTest, TheTouchMenusStackTheirSubmenusAndATapRunsTheEntry) {
    Gallery g;
    ASSERT_TRUE(g.start("menus", GetParam(), "drawn") && g.says("menus ready")) << g.out->transcript().toStdString();
    const auto target = g.placeOf("target", "A");
    ASSERT_TRUE(target);
    const QPoint a = *target;
    const auto centreOf = [](const QJsonValue& rect) {
        const QJsonObject r = rect.toObject();
        return QPoint(int(r["x"].toDouble() + r["width"].toDouble() / 2), int(r["y"].toDouble() + r["height"].toDouble() / 2));
    };
    const auto item = [](const QJsonArray& menus, int level, const QString& title) -> std::optional<QJsonObject> {
        for (const QJsonValue& menu : menus)
            if (menu["level"].toInt() == level)
                for (const QJsonValue& i : menu["items"].toArray())
                    if (i["title"].toString() == title) return i.toObject();
        return std::nullopt;
    };
    // Waits for `count` open levels of the touch menu, standing still (a submenu grows for 250 ms).
    const auto levels = [&](qsizetype count) {
        const QJsonArray menus = g.openMenus(count);
        EXPECT_EQ(menus.size(), count) << QJsonDocument(menus).toJson().toStdString();
        return menus;
    };

    qsizetype from = g.out->count();
    g.touch("down", 1, a);
    // The target lifts from 150 ms on, for 500 ms; its menu comes after.
    QThread::msleep(400);
    g.grab("gallery-touch-mid-lift-" + QString::fromLatin1(GetParam()));
    QThread::msleep(700);
    g.touch("up", 1, a);
    QJsonArray menus = levels(1);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_TRUE(g.saysAfter(from, "menu shown: A")) << g.out->transcript().toStdString();
    EXPECT_EQ(menus[0].toObject()["kind"].toString(), "touch");
    EXPECT_TRUE(menus[0].toObject()["preview"].isObject());
    auto moveTo = item(menus, 0, "Move to");
    ASSERT_TRUE(moveTo);
    EXPECT_EQ((*moveTo)["kind"].toString(), "menu");

    // A finger on the row presses it; lifted, it opens the submenu.
    g.touch("down", 2, centreOf((*moveTo)["rect"]));
    QThread::msleep(60);
    g.grab("gallery-touch-menu-pressed-row-" + QString::fromLatin1(GetParam()));
    g.touch("up", 2, centreOf((*moveTo)["rect"]));
    menus = levels(2);
    ASSERT_EQ(menus.size(), 2);
    // The submenu's header names it; the menu under it is shrunk.
    EXPECT_EQ(menus[1].toObject()["title"].toString(), "Move to");
    EXPECT_LT(menus[0].toObject()["scale"].toDouble(), 1.0);
    EXPECT_TRUE(item(menus, 1, "Work") && item(menus, 1, "Home"));
    auto more = item(menus, 1, "More");
    ASSERT_TRUE(more);
    g.tap(centreOf((*more)["rect"]));
    menus = levels(3);
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[2].toObject()["title"].toString(), "More");
    EXPECT_LT(menus[0].toObject()["scale"].toDouble(), menus[1].toObject()["scale"].toDouble());
    g.grab("gallery-touch-menu-three-levels-" + QString::fromLatin1(GetParam()));
    auto trash = item(menus, 2, "Trash");
    ASSERT_TRUE(trash);
    EXPECT_TRUE((*trash)["destructive"].toBool());

    // A tap on the topmost submenu's header goes back to the menu under it, which grows again;
    // its "More" opens the third level once more.
    const auto header = item(menus, 2, "More");
    ASSERT_TRUE(header);
    EXPECT_EQ((*header)["kind"].toString(), "header");
    const double coveredScale = menus[1].toObject()["scale"].toDouble();
    EXPECT_LT(coveredScale, 1.0);
    g.tap(centreOf((*header)["rect"]));
    menus = levels(2);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[1].toObject()["title"].toString(), "Move to");
    EXPECT_EQ(menus[1].toObject()["scale"].toDouble(), 1.0) << "the uncovered submenu is back to its full size from " << coveredScale;
    EXPECT_LT(menus[0].toObject()["scale"].toDouble(), 1.0) << "the root stays covered";
    more = item(menus, 1, "More");
    ASSERT_TRUE(more);
    g.tap(centreOf((*more)["rect"]));
    menus = levels(3);
    ASSERT_EQ(menus.size(), 3);
    trash = item(menus, 2, "Trash");
    ASSERT_TRUE(trash);

    // A tap on the covered root menu, where it shows above the two others, closes the topmost.
    const QJsonObject root = menus[0].toObject()["rect"].toObject();
    const QJsonObject second = menus[1].toObject()["rect"].toObject();
    ASSERT_LT(root["y"].toDouble() + 8, second["y"].toDouble()) << QJsonDocument(menus).toJson().toStdString();
    g.tap(QPoint(int(root["x"].toDouble() + root["width"].toDouble() / 2), int((root["y"].toDouble() + second["y"].toDouble()) / 2)));
    menus = levels(2);
    more = item(menus, 1, "More");
    ASSERT_TRUE(more);
    g.tap(centreOf((*more)["rect"]));
    menus = levels(3);
    trash = item(menus, 2, "Trash");
    ASSERT_TRUE(trash);
    from = g.out->count();
    g.tap(centreOf((*trash)["rect"]));
    EXPECT_TRUE(g.saysAfter(from, "menu action: Trash")) << g.out->transcript().toStdString();
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << g.out->transcript().toStdString();
    levels(0);
}

// Target A drags with the two cards under it. A finger held on A opens its menu; pulled away the
// menu goes, the cards fly in under the finger fanned out behind A, and the drag carries the
// three, its picture the fan (a window of its own under the finger); the lift ends it.
TEST_P(FeatureBlocksTest, TargetAHeldAndPulledByAFingerFansOutTheCardsDraggedWithIt) {
    Gallery g;
    ASSERT_TRUE(g.start("menus", GetParam(), "drawn") && g.says("menus ready")) << g.out->transcript().toStdString();
    const auto target = g.placeOf("target", "A");
    ASSERT_TRUE(target);
    const QPoint a = *target;
    const qsizetype from = g.out->count();
    g.touch("down", 1, a);
    QThread::msleep(1100);
    ASSERT_TRUE(g.saysAfter(from, "menu shown: A")) << g.out->transcript().toStdString();
    // Pulled well past 80 px, to where the whole fan stands inside the window.
    const QPoint to(440, 330);
    for (int i = 1; i <= 10; ++i) {
        g.touch("move", 1, a + (to - a) * i / 10);
        QThread::msleep(60);
    }
    EXPECT_TRUE(g.saysAfter(from, "drag: 3 items")) << g.out->transcript().toStdString();
    for (const char* item : {"A", "A2", "A3"})
        EXPECT_TRUE(g.saysAfter(from, QStringLiteral("drag item: ") + QLatin1String(item))) << item << g.out->transcript().toStdString();
    EXPECT_TRUE(g.saysAfter(from, "menu hidden: A")) << "the menu goes as the drag begins" << g.out->transcript().toStdString();
    g.touch("move", 1, to + QPoint(0, 1));
    QThread::msleep(150);
    g.touch("move", 1, to);
    QThread::msleep(150);
    EXPECT_EQ(g.menus().size(), 0) << "the lift's overlay has gone: the drag's picture shows the fan";
    g.grab("gallery-touch-drag-fan-" + QString::fromLatin1(GetParam()), true);
    g.touch("up", 1, to);
    EXPECT_TRUE(g.out->find([&](const QString& line) { return line.startsWith("drag ended: "); }, 5000)) << g.out->transcript().toStdString();
}

// Another program's window drags a file into a list: the line shows where it goes, the list reads
// the file to its end and shows it there; the other program hears that it was copied.
TEST_P(FeatureBlocksTest, AFileDraggedInFromAnotherProgramIsReadIntoTheListWhereTheLineShows) {
    Gallery g;
    ASSERT_TRUE(g.start("drop list", GetParam()) && g.says("drop lists ready")) << g.out->transcript().toStdString();
    const auto target = g.rowAt("Call the garage");
    ASSERT_TRUE(target) << g.out->transcript().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\nsecond line\n");
    file.close();

    QProcess offer;
    auto env = g.runtime.environment();
    env.insert("DISPLAY", g.xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    offer.setProcessEnvironment(env);
    offer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    offer.start(QUILLANE_DRAG_OFFER, {"--at", "760,600", file.fileName()});
    ASSERT_TRUE(offer.waitForStarted(kTimeoutMs));
    LineReader offered(offer);
    ASSERT_TRUE(offered.find([](const QString& l) { return l == "OFFER READY"; }, kTimeoutMs)) << offered.transcript().toStdString();
    const QString source = xdotool(g.xvfb.display(), {"search", "--sync", "--name", "Quillane drag offer"}).split('\n').first();
    ASSERT_FALSE(source.isEmpty());
    // Where the offer's window stands in the gallery's, for the steps between them.
    const auto originOf = [&](const QString& window) {
        QPoint at;
        for (const QString& line : xdotool(g.xvfb.display(), {"getwindowgeometry", "--shell", window}).split('\n')) {
            if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
            if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
        }
        return at;
    };
    const QPoint from = originOf(source) - originOf(g.window) + QPoint(100, 60);
    // The lower half of "Call the garage": the gap after it.
    const QPoint to(target->x() + 3, target->y() + 10);
    QStringList steps{"mousemove", "--window", source, "100", "60", "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
    for (int i = 1; i <= 4; ++i) steps << "mousemove" << "--window" << source << QString::number(100 + 6 * i) << QString::number(60 + 2 * i) << "sleep" << "0.1";
    for (int i = 1; i <= 8; ++i)
        steps << "mousemove" << "--window" << g.window << QString::number(from.x() + (to.x() - from.x()) * i / 8)
              << QString::number(from.y() + (to.y() - from.y()) * i / 8) << "sleep" << "0.15";
    xdotool(g.xvfb.display(), steps);
    // Released once the list has answered for this place, so the other program knows it takes it.
    EXPECT_TRUE(g.says("line: Today after Call the garage")) << g.out->transcript().toStdString();
    xdotool(g.xvfb.display(), {"mousemove", "--window", g.window, QString::number(to.x()), QString::number(to.y() + 1), "sleep", "0.3", "mouseup", "1"});
    EXPECT_TRUE(g.says("dropped file: notes.txt 23 in Today")) << g.out->transcript().toStdString();
    EXPECT_TRUE(offered.find([](const QString& l) { return l == "OFFER DROPPED copy"; }, kTimeoutMs)) << offered.transcript().toStdString();
    end_process(offer);
}

INSTANTIATE_TEST_SUITE_P(Themes, FeatureBlocksTest, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace quillane::host
