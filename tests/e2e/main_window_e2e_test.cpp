// The staged application as a new user starts it, under Xvfb: the main window maps with its
// root page, sized and placed by the window view and the main window's rules; a moved window's
// position is restored on the next start; closing it with its own close button ends the main
// process, and the helper one second later.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QThread>

namespace quillane::host {
namespace {

using namespace e2e;

struct WindowPlace {
    QPoint position;
    QSize size;
};

// xdotool's "getwindowgeometry" of a window: its place on the screen and its size.
std::optional<WindowPlace> placeOf(const QString& display, const QString& window) {
    const QString text = xdotool(display, {"getwindowgeometry", window});
    const QRegularExpression pattern("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)", QRegularExpression::DotMatchesEverythingOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return WindowPlace{QPoint(match.captured(1).toInt(), match.captured(2).toInt()),
                       QSize(match.captured(3).toInt(), match.captured(4).toInt())};
}

// The frame's top-left corner in a saved position (the base64 of the shell's saved geometry:
// magic number, version, then the frame rectangle); none when the text does not read as one.
std::optional<QPoint> savedFrameOrigin(const QByteArray& saved) {
    QByteArray bytes = QByteArray::fromBase64(saved);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    stream >> magic >> major >> minor >> frame;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB) return std::nullopt;
    return frame.topLeft();
}

// The position that main-window.json under the data folder holds, if any.
std::optional<QPoint> rememberedOrigin(const QString& dataHome) {
    for (const QString& folder : QDir(dataHome).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile memory(dataHome + "/" + folder + "/main-window.json");
        if (!memory.open(QIODevice::ReadOnly)) continue;
        const auto json = QJsonDocument::fromJson(memory.readAll()).object();
        if (json.contains("mainWindowPosition")) return savedFrameOrigin(json.value("mainWindowPosition").toString().toLatin1());
    }
    return std::nullopt;
}

class MainWindowAsANewUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
        env_ = probedAppEnvironment(runtime_, xvfb_.display());
    }
    void TearDown() override {
        end_process(app_);
        for (pid_t pid : helpers_) end_pid(pid);
    }

    // Starts the application; the id of its main window once it is mapped (empty when it was not
    // within ten seconds).
    QString start() {
        app_.setProcessEnvironment(env_);
        app_.setProcessChannelMode(QProcess::SeparateChannels);
        app_.start(QUILLANE_STAGED_APP, {});
        EXPECT_TRUE(app_.waitForStarted(kTimeoutMs));
        QElapsedTimer clock;
        clock.start();
        const QString found = xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--name", "^Quillane$"}).section('\n', 0, 0);
        EXPECT_LT(clock.elapsed(), 10000) << "the main window took too long to map";
        return found;
    }
    pid_t helperPid(LineReader& lines) {
        const auto line = lines.find([](const QString& l) { return l.startsWith("IPC-PROBE echo ping pid="); });
        EXPECT_TRUE(line) << lines.transcript().toStdString() << app_.readAllStandardError().toStdString();
        const pid_t pid = line ? pid_t(line->section('=', 1).toInt()) : 0;
        if (pid > 0) helpers_.push_back(pid);
        return pid;
    }
    // The window's own close button: the shell's buttons start out of sight and come over the
    // dimmed circles drawn 22 pixels from the top left while the pointer hovers them. Pressing
    // the first circle while the buttons lie over it closes the window; the move over them is
    // asynchronous, so the press is repeated (after leaving and coming back) until it closes.
    bool clickClose(const QString& window) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            xdotool(xvfb_.display(), {"mousemove", "--window", window, "200", "200"});
            xdotool(xvfb_.display(), {"mousemove", "--window", window, "27", "27"});
            xdotool(xvfb_.display(), {"click", "1"});
            if (app_.waitForFinished(1000)) return true;
        }
        return false;
    }

    Xvfb xvfb_;
    Runtime runtime_;
    QProcessEnvironment env_;
    QProcess app_;
    std::vector<pid_t> helpers_;
};

TEST_F(MainWindowAsANewUser, TheMainWindowMapsKeepsItsPlaceAndClosingItEndsBothProcesses) {
    QString window = start();
    ASSERT_FALSE(window.isEmpty()) << app_.readAllStandardError().toStdString();
    LineReader lines(app_);
    const pid_t helper = helperPid(lines);
    ASSERT_GT(helper, 0);
    // A first start: the main window's default content size.
    auto place = placeOf(xvfb_.display(), window);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->size, QSize(1280, 720));

    // Moved, the window's place is saved half a second later. The place it mapped at may have
    // been saved already (half a second after it mapped), so the wait is for the moved one.
    xdotool(xvfb_.display(), {"windowmove", "--sync", window, "40", "60"});
    const QString saved = runtime_.home.path() + "/xdg_data_home";
    QElapsedTimer clock;
    clock.start();
    std::optional<QPoint> remembered;
    while (clock.elapsed() < kTimeoutMs && remembered != QPoint(40, 60)) {
        QThread::msleep(100);
        lines.poll();
        remembered = rememberedOrigin(saved);
    }
    ASSERT_EQ(remembered, QPoint(40, 60)) << "no moved position saved in " << saved.toStdString();

    // The grace is timed from before the close: the helper cannot hear the main process go any
    // earlier, while the wait for its end may return late on a busy machine.
    QElapsedTimer gone;
    gone.start();
    ASSERT_TRUE(clickClose(window)) << "closing the main window did not end the main process";
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(wait_for_exit(helper, 10000)) << "the helper outlived the main process";
    EXPECT_GE(gone.elapsed(), 700) << "the helper ended before its one-second grace";

    // The next start restores the saved place.
    window = start();
    ASSERT_FALSE(window.isEmpty()) << app_.readAllStandardError().toStdString();
    LineReader again(app_);
    helperPid(again);
    clock.restart();
    std::optional<WindowPlace> restored;
    // The restored frame arrives with the window's set-up, just after it maps.
    while (clock.elapsed() < kTimeoutMs) {
        restored = placeOf(xvfb_.display(), window);
        if (restored && restored->position == QPoint(40, 60)) break;
        QThread::msleep(100);
    }
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->position, QPoint(40, 60));
    EXPECT_EQ(restored->size, QSize(1280, 720));
}

}  // namespace
}  // namespace quillane::host
