// The app's design gallery pages of the shared feature blocks as real windows under Xvfb, driven
// by real X input through xdotool: the people search (typing, the arrows moving the highlight,
// Enter picking, Escape) and the confirmation (Enter confirms, Escape cancels).
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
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

    bool start(const QString& page, const QString& theme) {
        if (xvfb.display().isEmpty()) return false;
        auto env = runtime.environment();
        env.insert("DISPLAY", xvfb.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QUILLANE_APP_GALLERY, {"--page", page, "--theme", theme});
        if (!process.waitForStarted(kTimeoutMs)) return false;
        out = std::make_unique<LineReader>(process);
        window = xdotool(xvfb.display(), {"search", "--sync", "--name", "Zyn design gallery: " + page}).split('\n').first();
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

INSTANTIATE_TEST_SUITE_P(Themes, FeatureBlocksTest, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace quillane::host
