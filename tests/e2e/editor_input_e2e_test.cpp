// The editor toolkit's demo as a real window under Xvfb with the US international layout, typed
// into through xdotool: plain letters, an accented letter by a dead key through Qt's compose input
// context (no input-method daemon), an emoji outside the basic plane, a selection made with
// Shift+Left and the demo's own Ctrl+B. The document must hold the typed text with the bold span,
// and the window must look exactly like a demo opened afresh on that document and selection.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

namespace quillane::host {
namespace {

using namespace e2e;

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Polls the demo's state file until `done` holds for its text; the last text read.
QString waitForState(const QString& path, const std::function<bool(const QString&)>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    QString text;
    while (clock.elapsed() < timeoutMs) {
        text = readFile(path);
        if (done(text)) break;
        QThread::msleep(50);
    }
    return text;
}

// The fields of the state file's line for a node ("id\ttype\ttext\tspan...").
QStringList nodeLine(const QString& state, const QString& nodeId) {
    for (const QString& line : state.split('\n'))
        if (line.startsWith(nodeId + '\t')) return line.split('\t');
    return {};
}

QString selectionLine(const QString& state) {
    for (const QString& line : state.split('\n'))
        if (line.startsWith("selection\t")) return line.mid(10);
    return {};
}

// One demo window on the display, its standard output read as it comes.
struct Demo {
    QProcess process;
    std::unique_ptr<LineReader> out;
    QString window;

    bool start(const Runtime& runtime, const QString& display, const QStringList& arguments) {
        auto env = runtime.environment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("QT_IM_MODULE", "compose");
        env.remove("XMODIFIERS");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QUILLANE_EDITOR_DEMO, arguments);
        if (!process.waitForStarted(kTimeoutMs)) return false;
        out = std::make_unique<LineReader>(process);
        QString found;
        runOnDisplay(display, "xdotool", {"search", "--sync", "--onlyvisible", "--name", "^kit-editor-demo$"}, &found);
        window = found.split('\n').first();
        if (window.isEmpty()) return false;
        return runOnDisplay(display, "xdotool", {"windowfocus", "--sync", window}) == 0;
    }
    // Grabs the window (caret hidden) by making the trigger file, then waits for the demo to end.
    QImage grab(const QString& trigger, const QString& png) {
        QFile file(trigger);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.close();
        const auto said = out->find([&](const QString& line) { return line == "grabbed " + png; }, 10000);
        process.waitForFinished(5000);
        return said ? QImage(png).convertToFormat(QImage::Format_RGB32) : QImage();
    }
    ~Demo() { end_process(process); }
};

class EditorInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EditorInputTest, TypedTextDeadKeyEmojiAndBoldLandInTheDocumentAndTheWindowMatchesAReopenedDemo) {
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().isEmpty()) << "no Xvfb";
    ASSERT_EQ(runOnDisplay(xvfb.display(), "setxkbmap", {"us", "-variant", "intl"}), 0);
    // The emoji gets a key of its own before the demo starts, so typing it changes no key map
    // under the demo's feet.
    ASSERT_EQ(runOnDisplay(xvfb.display(), "python3", {QStringLiteral(QUILLANE_MAP_KEYSYM), "0x101F600"}), 0);
    Runtime runtime;
    const QString folder = runtime.dir.path();
    const QString state = folder + "/state.txt";
    const QString typedShot = folder + "/typed.png", reopenedShot = folder + "/reopened.png";
    const QString theme = GetParam();

    QImage typed;
    {
        Demo demo;
        ASSERT_TRUE(demo.start(runtime, xvfb.display(),
                               {"--empty", "--caret", "p:0", "--theme", theme, "--state", state, "--grab", typedShot,
                                "--grab-when", folder + "/grab-typed"}));
        const auto xdotool = [&](const QStringList& arguments) {
            return runOnDisplay(xvfb.display(), "xdotool", arguments);
        };
        ASSERT_EQ(xdotool({"type", "--delay", "60", "Hello"}), 0);
        // The plain keys reach the window through Qt's queue of window events, while a finished
        // composition is sent to it at once: keys still queued behind a busy window would land
        // after the composed letter. The dead key waits until they have landed.
        const QString hello = waitForState(state, [&](const QString& s) { return nodeLine(s, "p").value(2) == "Hello"; });
        ASSERT_EQ(nodeLine(hello, "p").value(2), "Hello") << hello.toStdString();
        // The layout's apostrophe key is the dead acute: the compose context turns it and "e"
        // into one "é".
        ASSERT_EQ(xdotool({"key", "--delay", "80", "dead_acute", "e"}), 0);
        // Outside the layout: typed through the key mapped to it above.
        ASSERT_EQ(xdotool({"type", "--delay", "150", QString::fromUtf8("\xF0\x9F\x98\x80")}), 0);
        const QString text = QString::fromUtf8("Hello\xC3\xA9\xF0\x9F\x98\x80");
        QString seen = waitForState(state, [&](const QString& s) { return nodeLine(s, "p").value(2) == text; });
        ASSERT_EQ(nodeLine(seen, "p").value(2), text) << seen.toStdString();
        EXPECT_EQ(nodeLine(seen, "p").size(), 3) << "no span before Ctrl+B: " << seen.toStdString();

        // Three characters to the left: the emoji (one character of two code units), "é", "o".
        ASSERT_EQ(xdotool({"key", "--delay", "80", "shift+Left", "shift+Left", "shift+Left"}), 0);
        ASSERT_EQ(xdotool({"key", "ctrl+b"}), 0);
        const int start = int(text.indexOf(QString::fromUtf8("o\xC3\xA9")));
        const QString span = QString("bold[%1,%2]").arg(start).arg(text.size() - 1);
        seen = waitForState(state, [&](const QString& s) { return nodeLine(s, "p").contains(span); });
        EXPECT_EQ(nodeLine(seen, "p"), (QStringList{"p", nodeLine(seen, "p").value(1), text, span})) << seen.toStdString();
        const QString selection = selectionLine(seen);
        EXPECT_TRUE(selection.contains(QString("p:%1").arg(start)) && selection.contains(QString("p:%1").arg(text.size())))
            << selection.toStdString();
        typed = demo.grab(folder + "/grab-typed", typedShot);
        ASSERT_FALSE(typed.isNull()) << demo.out->transcript().toStdString();
    }

    // A demo opened on what the first one wrote, focused the same way.
    Demo reopened;
    ASSERT_TRUE(reopened.start(runtime, xvfb.display(),
                               {"--load", state, "--theme", theme, "--grab", reopenedShot, "--grab-when", folder + "/grab-reopened"}));
    const QImage again = reopened.grab(folder + "/grab-reopened", reopenedShot);
    ASSERT_FALSE(again.isNull()) << reopened.out->transcript().toStdString();
    ASSERT_EQ(typed.size(), again.size());
    EXPECT_TRUE(typed == again) << "the typed window and the reopened one differ: " << typedShot.toStdString() << " "
                                << reopenedShot.toStdString();
    // Not an empty picture: the text and its selection are drawn on the first line.
    int drawn = 0;
    for (int y = 20; y < 64; ++y)
        for (int x = 20; x < 200; ++x) drawn += typed.pixel(x, y) != typed.pixel(2, 2);
    EXPECT_GT(drawn, 200);
    if (const QByteArray keep = qgetenv("QUILLANE_EDITOR_E2E_KEEP"); !keep.isEmpty()) {
        typed.save(QString::fromUtf8(keep) + "/editor-typed-" + theme + ".png");
        again.save(QString::fromUtf8(keep) + "/editor-reopened-" + theme + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, EditorInputTest, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace quillane::host
