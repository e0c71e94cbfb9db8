// The signed-out screens across the real processes, under the desktop's own ways in: each device
// has private XDG folders where a copy of the staged quillane.desktop (its Exec the staged
// binary) handles the quillane: scheme and a recording entry takes http(s) pages, and a private
// session bus with a desktop-portal stand-in gives the colour scheme. The intro page asks for a
// link, the mailed link's 302 target goes through xdg-open to the running window, and the
// first-run survey creates the account; a link opened while the app is quit starts it; refused
// and orphaned links show their one-line messages. xdotool acts at the controls the window's
// probe locates, and the window's grabs are probed by pixel.
#include "tests/e2e/device_rig.h"

#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

namespace quillane::host::e2e {
namespace {

// The desktop portal's settings, as far as the app reads them: "color-scheme" (1 dark, 0 light),
// fixed for the portal's life.
class FixedSchemePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FixedSchemePortal(uint scheme) : scheme_(scheme) {}

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        return QDBusVariant(group == "org.freedesktop.appearance" && key == "color-scheme" ? scheme_ : 0u);
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    uint scheme_;
};

constexpr uint kLight = 0;
constexpr uint kDark = 1;

const QString kNewUser = QStringLiteral("new@example.com");

// The processes a process started (from /proc), for the windows xdg-open started.
QList<pid_t> childrenOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<pid_t> found;
    if (!file.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& id : file.readAll().split(' '))
        if (const int value = id.trimmed().toInt(); value > 0) found.push_back(value);
    return found;
}

bool nearColor(QRgb pixel, QRgb expected, int tolerance = 12) {
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance && std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

int luminance(QRgb pixel) { return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000; }

class IntroFlowAcrossProcesses : public StandInDevices {
protected:
    void startPortal(uint scheme) {
        // The processes the devices start take the bus from this process's environment.
        bus_ = std::make_unique<quillane::testing::PrivateSessionBus>(quillane::testing::PrivateSessionBus::InEnvironment::yes);
        ASSERT_TRUE(bus_->ok()) << "no dbus-daemon";
        portal_ = std::make_unique<FixedSchemePortal>(scheme);
        QDBusConnection connection = bus_->connect(QStringLiteral("portal"));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_.get(),
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }
    void TearDown() override {
        // A window that xdg-open started is that process's child: it goes first.
        for (auto& device : devices_) {
            if (device->app.state() == QProcess::NotRunning || !startedByXdgOpen_.contains(device.get())) continue;
            for (const pid_t child : childrenOf(static_cast<pid_t>(device->app.processId()))) ::kill(child, SIGTERM);
            device->app.waitForFinished(10000);
        }
        StandInDevices::TearDown();
        portal_.reset();
        bus_.reset();
    }

    // The device's environment without a desktop of the machine's own: xdg-open and xdg-mime
    // take their generic way, over the device's private XDG folders, and the window hands the
    // pages it opens to them.
    QProcessEnvironment desktopEnvironment(const Device& device) const {
        QProcessEnvironment env = environmentOf(device);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
            env.remove(QString::fromLatin1(name));
        env.insert("QUILLANE_E2E_DESKTOP_OPENS", "1");
        return env;
    }
    QString homeOf(const Device& device) const { return device.runtime.home.path(); }
    // The device's desktop: the staged launcher entry (its Exec the staged binary) for the app's
    // scheme, a recording browser for http(s), whose pages go to browser.txt in its home.
    void registerHandlers(Device& device) {
        const QProcessEnvironment env = desktopEnvironment(device);
        const QString applications = env.value("XDG_DATA_HOME") + "/applications";
        ASSERT_TRUE(QDir().mkpath(applications));
        const QString staged = QFileInfo(QStringLiteral(QUILLANE_STAGED_APP)).dir().filePath("../share/applications/quillane.desktop");
        QFile entry(staged);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << "the build stages no " << staged.toStdString();
        QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
        bool execFound = false;
        for (QString& line : lines) {
            if (!line.startsWith("Exec=")) continue;
            EXPECT_EQ(line, "Exec=quillane %u");
            line = QStringLiteral("Exec=%1 %u").arg(QStringLiteral(QUILLANE_STAGED_APP));
            execFound = true;
        }
        ASSERT_TRUE(execFound);
        writeFile(applications + "/quillane.desktop", lines.join('\n').toUtf8());
        const QString recorder = homeOf(device) + "/record-browser";
        writeFile(recorder, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/browser.txt'\n").arg(homeOf(device)).toUtf8());
        QFile::setPermissions(recorder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(applications + "/recorder.desktop",
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%1 %u\n"
                                 "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                      .arg(recorder)
                      .toUtf8());
        for (const QStringList& arguments : {QStringList{"default", "quillane.desktop", "x-scheme-handler/quillane"},
                                             QStringList{"default", "recorder.desktop", "x-scheme-handler/http", "x-scheme-handler/https"}}) {
            QProcess mime;
            mime.setProcessEnvironment(env);
            mime.start("xdg-mime", arguments);
            ASSERT_TRUE(mime.waitForFinished(15000)) << "xdg-mime (xdg-utils) is missing";
            ASSERT_EQ(mime.exitCode(), 0) << mime.readAllStandardError().toStdString();
        }
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList browserPages(const Device& device) const {
        QFile file(homeOf(device) + "/browser.txt");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // A signed-out device with its desktop, its window started by `program` with `arguments`
    // (the staged quillane when none).
    Device& deviceWithDesktop(const QString& name, const QString& program = {}, const QStringList& arguments = {}) {
        Device& device = unstartedDevice(name);
        registerHandlers(device);
        launch(device, desktopEnvironment(device), program, arguments);
        if (program == "xdg-open") startedByXdgOpen_.insert(&device);
        fitWindow(device);
        return device;
    }
    // The window ended (its helper gone with it), its folders kept.
    void quit(Device& device) {
        const pid_t helper = device.helperPid();
        end_process(device.app);
        if (helper) {
            ASSERT_TRUE(wait_for_exit(helper, 10000));
        }
    }
    // Waits, serving the portal meanwhile.
    void pause(int ms) { until([] { return false; }, ms); }

    json control(Device& device, const QString& name) { return command(device, json{{"method", "controlRect"}, {"name", name.toStdString()}}); }
    // The control's answer once it shows and stands still (animations over), or none.
    std::optional<json> shownControl(Device& device, const QString& name, int timeoutMs = 30000) {
        const QRect screen(0, 0, 1024, 768);  // the rig's display
        std::optional<QRect> last;
        json found;
        const bool still = until(
            [&] {
                found = control(device, name);
                if (!found.value("shown", false)) {
                    last.reset();
                    return false;
                }
                const QRect now = rectOf(found);
                const bool same = last == now && screen.contains(now);
                last = now;
                return same;
            },
            timeoutMs);
        if (still) return found;
        ADD_FAILURE() << name.toStdString() << " never showed still:\n" << device.log().toStdString();
        return std::nullopt;
    }
    void clickAt(const QRect& rect, int dx = -1) {
        const QPoint at = dx < 0 ? rect.center() : QPoint(rect.left() + dx, rect.center().y());
        xdotool(xvfb_.display(), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    void type(const QString& text) { xdotool(xvfb_.display(), {"type", "--delay", "20", text}); }
    void key(const QString& name) { xdotool(xvfb_.display(), {"key", name}); }
    // The window within the rig's 1024 × 768 display, so that every control can be clicked.
    void fitWindow(Device& device) {
        ASSERT_TRUE(until([&] {
            // The window's process: the device's, or the one xdg-open started.
            pid_t pid = static_cast<pid_t>(device.app.processId());
            if (startedByXdgOpen_.contains(&device)) {
                const QList<pid_t> children = childrenOf(pid);
                if (children.isEmpty()) return false;
                pid = children.front();
            }
            const QString ids = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(pid)});
            if (ids.isEmpty()) return false;
            for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) xdotool(xvfb_.display(), {"windowsize", id, "1000", "720"});
            return true;
        })) << device.log().toStdString();
    }
    int shownWindows() {
        return static_cast<int>(xdotool(xvfb_.display(), {"search", "--onlyvisible", "--class", "quillane"}).split('\n', Qt::SkipEmptyParts).size());
    }
    // The newest mail's link, once the outbox has `count` mails.
    QString mailedLink(int count) {
        const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
        QString link;
        until(
            [&] {
                const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
                if (mails.size() < count) return false;
                QFile mail(outbox.filePath(mails.back()));
                if (!mail.open(QIODevice::ReadOnly)) return false;
                // The stand-in may still be writing it: the link counts once it is there.
                link = QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
                return !link.isEmpty();
            },
            15000);
        return link;
    }
    // The stand-in's answer to a browser's click on the mailed link: the app's own link.
    QString clickedLink(const QString& mailed) {
        const QUrl url(mailed);
        const auto opened = server_.request("GET", url.path(QUrl::FullyEncoded) + '?' + url.query(QUrl::FullyEncoded));
        EXPECT_EQ(opened.status, 302);
        return QString::fromUtf8(opened.header("location"));
    }
    int requestsTo(const std::string& method, const std::string& path, json* lastBody = nullptr) {
        int found = 0;
        const json requests = server_.control("requests").json()["requests"];
        for (const json& request : requests)
            if (request["path"] == path && request["method"] == method) {
                ++found;
                if (lastBody) *lastBody = request["body"];
            }
        return found;
    }
    json snackbars(Device& device) { return command(device, json{{"method", "snackbars"}})["messages"]; }
    bool showsSnackbar(Device& device, const std::string& message) {
        return until([&] {
            for (const json& shown : snackbars(device))
                if (shown == message) return true;
            return false;
        });
    }
    json shell(Device& device) { return command(device, json{{"method", "shell"}})["shell"]; }
    json stored(const Device& device) {
        QFile file(device.dataFile("preferences.json"));
        if (!file.open(QIODevice::ReadOnly)) return json::object();
        return json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // The window's picture (always taken, for the pixel probes) and its place on the screen;
    // kept in the folder QUILLANE_E2E_SHOTS names, when it names one, for the developers' eyes.
    QImage grab(Device& device, const QString& name, QPoint* origin = nullptr) {
        const QString folder = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
        const QString path = folder.isEmpty() ? shots_.filePath(name + ".png") : QDir(folder).filePath(name + ".png");
        const json answer = command(device, json{{"method", "grabWindow"}, {"path", path.toStdString()}});
        if (origin) *origin = QPoint(answer.value("x", 0), answer.value("y", 0));
        return QImage(path);
    }

    // The intro, the sign-in by a mailed link through xdg-open and the survey, in `scheme`.
    void signUpByMailedLink(uint scheme);

    std::unique_ptr<quillane::testing::PrivateSessionBus> bus_;
    std::unique_ptr<FixedSchemePortal> portal_;
    QSet<const Device*> startedByXdgOpen_;
    QTemporaryDir shots_;
};

void IntroFlowAcrossProcesses::signUpByMailedLink(uint scheme) {
    startPortal(scheme);
    const QString suffix = scheme == kDark ? "-dark" : "-light";
    Device& device = deviceWithDesktop("A");

    // The loader: a click starts the intro, and the first slide comes in beside the curtain.
    const auto page = shownControl(device, "introFlowPage");
    ASSERT_TRUE(page);
    // Grabbed halfway through the loader's own play.
    ASSERT_TRUE(until([&] { return control(device, "introFlowPage").value("loaderProgress", 0.0) >= 0.5; }));
    grab(device, "intro-loader" + suffix);
    clickAt(rectOf(*page));
    ASSERT_TRUE(until([&] { return control(device, "introFlowPage").value("introCompleted", false); }));
    const auto email = shownControl(device, "loginWithEmail");
    ASSERT_TRUE(email);
    // Grabbed while the carousel rests on one slide: slide 1 unless a machine slow enough to let
    // its time run out shows a later one. The checks below read that slide's colour and segment.
    static const QRgb slideColours[] = {0xFF6B66DA, 0xFFF84F39, 0xFF6B66DA, 0xFF2590F2, 0xFF6B66DA};
    QPoint window;
    QImage carousel;
    int shown = -1;
    for (int attempt = 0; attempt < 5 && shown < 0; ++attempt) {
        const double before = control(device, "introFlowPage").value("slide", -1.0);
        carousel = grab(device, "intro-carousel" + suffix, &window);
        const double after = control(device, "introFlowPage").value("slide", -1.0);
        if (before >= 0 && std::abs(after - before) < 0.01 && std::abs(before - std::round(before)) < 0.01) shown = int(std::lround(before));
    }
    ASSERT_TRUE(shown >= 0 && shown < 5) << "the carousel never rested on a slide";
    const QRgb colour = slideColours[shown];
    const auto curtain = control(device, "introRightCurtain");
    const QRect curtainRect = rectOf(curtain).translated(-window);
    EXPECT_GE(curtainRect.width(), 340);
    EXPECT_EQ(curtainRect.right(), carousel.width() - 1);
    // The slide's colour at the card's lower left, inside its 32 inset and its rounded corner.
    const QRect pageRect = rectOf(*page).translated(-window);
    const QRgb slide = carousel.pixel(pageRect.left() + 60, pageRect.bottom() - 80);
    EXPECT_TRUE(nearColor(slide, colour)) << std::hex << slide << " on slide " << std::dec << shown + 1;
    // The indicator at rest on the slide: its segments, apart by gaps of the slide's colour, the
    // slide's own half of the width they share.
    const QRect strip = rectOf(control(device, "introFlowPage")["indicator"]).translated(-window);
    ASSERT_GT(strip.width(), 100);
    std::vector<int> segments;
    bool inSegment = false;
    for (int x = strip.left(); x <= strip.right(); ++x) {
        const bool marked = !nearColor(carousel.pixel(x, strip.top()), colour, 6);
        if (marked && !inSegment) segments.push_back(0);
        if (marked) ++segments.back();
        inSegment = marked;
    }
    ASSERT_EQ(segments.size(), 5u) << strip.x() << "," << strip.y();
    EXPECT_NEAR(segments[shown], (strip.width() - 8) / 2.0, 3);
    // The curtain's panel follows the portal's scheme.
    const QRgb panel = carousel.pixel(curtainRect.center().x(), curtainRect.bottom() - 20);
    if (scheme == kDark) {
        EXPECT_LT(luminance(panel), 90) << std::hex << panel;
    } else {
        EXPECT_GT(luminance(panel), 170) << std::hex << panel;
    }

    // The address entry: a trailing space keeps "Send link" off; an address off the allow-list
    // is refused with its message, the entry and its text kept.
    clickAt(rectOf(*email));
    const auto field = shownControl(device, "loginEmailField");
    ASSERT_TRUE(field);
    clickAt(rectOf(*field), 20);
    type("stranger@example.com ");
    // The field holds every typed key (the last one may still be on its way when xdotool ends).
    EXPECT_TRUE(until([&] { return control(device, "loginEmailField").value("text", std::string()) == "stranger@example.com "; }))
        << control(device, "loginEmailField").dump();
    EXPECT_FALSE(control(device, "loginSendLink").value("enabled", true));
    // Return while the address cannot be sent sends nothing and leaves the keyboard in the field;
    // Escape takes it out, a click on the field brings it back.
    EXPECT_TRUE(control(device, "loginEmailField").value("focused", false));
    key("Return");
    key("Escape");
    EXPECT_TRUE(until([&] { return !control(device, "loginEmailField").value("focused", true); })) << "Escape leaves the field";
    EXPECT_EQ(requestsTo("POST", "/send-sign-in-email"), 0) << "Return with a trailing space sent the address";
    EXPECT_EQ(control(device, "loginEmailField").value("text", std::string()), "stranger@example.com ");
    clickAt(rectOf(*field), 20);
    ASSERT_TRUE(until([&] { return control(device, "loginEmailField").value("focused", false); }));
    key("End");
    ASSERT_EQ(server_.control("allow-list", json{{"emails", json::array({kNewUser.toStdString()})}}).status, 200);
    key("BackSpace");
    EXPECT_TRUE(until([&] { return control(device, "loginSendLink").value("enabled", false); }));
    key("Return");
    EXPECT_TRUE(showsSnackbar(device, "There's no invite for this account. If you received an invite, double-check your email address."));
    EXPECT_TRUE(control(device, "loginEmailField").value("shown", false));
    EXPECT_FALSE(control(device, "onboardingLoginUseAnotherAccount").value("shown", false));
    grab(device, "intro-email" + suffix);

    // The allowed address: the curtains open onto the link-sent layer with it. (Submitting took
    // the focus from the field.)
    clickAt(rectOf(*field), 20);
    key("End");
    for (int i = 0; i < 20; ++i) key("BackSpace");
    type(kNewUser);
    key("Return");
    const QString link = mailedLink(1);
    ASSERT_FALSE(link.isEmpty());
    ASSERT_TRUE(shownControl(device, "onboardingLoginUseAnotherAccount"));
    EXPECT_EQ(control(device, "emailSentAddress").value("text", std::string()), kNewUser.toStdString());
    EXPECT_EQ(requestsTo("POST", "/send-sign-in-email"), 2);
    // The layer fades in over the curtains' 300 ms and its doodle lines come once loaded: the
    // screen shows them some frames after the content stands still.
    ASSERT_TRUE(until([&] { return control(device, "introFlowPage").value("curtains", 0.0) >= 1.0; }));
    int red = 0;  // the layer's doodle lines
    QImage sent;
    QPoint origin;
    EXPECT_TRUE(until([&] {
        sent = grab(device, "intro-link-sent" + suffix, &origin);
        red = 0;
        for (int y = 0; y < sent.height(); y += 4)
            for (int x = 0; x < sent.width(); x += 4) red += nearColor(sent.pixel(x, y), 0xFFF84F39, 24);
        return red > 20;
    })) << red << " pixels of the doodle's red";
    // They run round the texts and buttons: none from the address down to the last button.
    const QRect address = rectOf(control(device, "emailSentAddress")).translated(-origin);
    const QRect lastButton = rectOf(control(device, "onboardingLoginUseAnotherAccount")).translated(-origin);
    ASSERT_FALSE(address.isEmpty() || lastButton.isEmpty());
    const QRect texts = QRect(QPoint(lastButton.left() - 12, address.top()), QPoint(lastButton.right() + 12, lastButton.bottom())).intersected(sent.rect());
    int crossing = 0;
    for (int y = texts.top(); y <= texts.bottom(); ++y)
        for (int x = texts.left(); x <= texts.right(); ++x) crossing += nearColor(sent.pixel(x, y), 0xFFF84F39, 60);
    EXPECT_EQ(crossing, 0) << "the doodle's lines cross the texts and buttons " << texts.x() << "," << texts.y() << " " << texts.width() << "x"
                           << texts.height();

    // "Resend link" sends the link again once: its second press sends nothing, and the keyboard
    // stays where it was.
    const json keyboardBefore = command(device, json{{"method", "focus"}}).value("path", json::array());
    for (int press = 1; press <= 2; ++press) {
        clickAt(rectOf(control(device, "onboardingLoginEmailResend")));
        EXPECT_TRUE(until([&] { return requestsTo("POST", "/send-sign-in-email") == 3; })) << press;
        EXPECT_FALSE(mailedLink(2).isEmpty()) << press;
        EXPECT_TRUE(control(device, "onboardingLoginUseAnotherAccount").value("shown", false)) << press;
        EXPECT_EQ(command(device, json{{"method", "focus"}}).value("path", json::array()), keyboardBefore) << press;
    }
    EXPECT_FALSE(until([&] { return requestsTo("POST", "/send-sign-in-email") > 3; }, 1000)) << "a second press sent the link again";

    // "Use another account" closes the curtains onto the address entry, emptied, with the keyboard
    // in it: the address typed there goes at Return, and its link is the one the browser opens.
    clickAt(rectOf(control(device, "onboardingLoginUseAnotherAccount")));
    EXPECT_TRUE(until([&] { return control(device, "loginEmailField").value("focused", false); }))
        << command(device, json{{"method", "focus"}}).dump();
    EXPECT_EQ(control(device, "loginEmailField").value("text", std::string("?")), "");
    type(kNewUser);
    EXPECT_TRUE(until([&] { return control(device, "loginEmailField").value("text", std::string()) == kNewUser.toStdString(); }))
        << control(device, "loginEmailField").dump();
    key("Return");
    const QString nextLink = mailedLink(3);
    ASSERT_FALSE(nextLink.isEmpty());
    EXPECT_NE(nextLink, link);
    ASSERT_TRUE(shownControl(device, "onboardingLoginUseAnotherAccount"));
    EXPECT_EQ(requestsTo("POST", "/send-sign-in-email"), 4);

    // The browser's click: the stand-in answers with the app's own link, which xdg-open hands to
    // a second start of the app; that start gives it to the running window and ends.
    const QString appLink = clickedLink(nextLink);
    ASSERT_TRUE(appLink.startsWith("quillane://sign-in?mode=signIn&oobCode=")) << appLink.toStdString();
    QProcess open;
    open.setProcessEnvironment(desktopEnvironment(device));
    QElapsedTimer handOff;
    handOff.start();
    open.start("xdg-open", {appLink});
    ASSERT_TRUE(open.waitForFinished(15000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    std::printf("xdg-open of the link ended after %lld ms\n", static_cast<long long>(handOff.elapsed()));

    // Signed in by the link, without an account yet: the survey asks for the name, in the one
    // window.
    const auto name = shownControl(device, "surveyNameField", 45000);
    ASSERT_TRUE(name);
    EXPECT_EQ(shownWindows(), 1);
    EXPECT_EQ(control(device, "surveyStepCounter").value("text", std::string()), "1 of 2");
    EXPECT_EQ(control(device, "surveyTitle").value("text", std::string()), "What should we call you?");
    grab(device, "survey-name" + suffix);
    clickAt(rectOf(*name), 20);
    type("  Mary  Ann   Smith ");
    key("Return");
    const auto terms = shownControl(device, "surveyTermsCheckbox");
    ASSERT_TRUE(terms);
    ASSERT_TRUE(until([&] { return !control(device, "introFlowSurveyPage").value("switching", true); }));
    EXPECT_EQ(control(device, "surveyStepCounter").value("text", std::string()), "2 of 2");
    EXPECT_FALSE(control(device, "surveyDoneButton").value("enabled", true));
    grab(device, "survey-terms" + suffix);

    // An unticked box shows no mark while the pointer is elsewhere; under the pointer it shows
    // the faint preview of the mark.
    const auto marksIn = [&](const char* box) {
        QPoint at;
        const QImage picture = grab(device, QString("survey-terms-%1").arg(box) + suffix, &at);
        const QRect row = rectOf(control(device, box)).translated(-at);
        const QRect inside(row.left() + 4, row.top() + 4, 12, 12);
        const QColor plain = picture.pixelColor(row.left() + 3, row.top() + 10);
        int marked = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) marked += std::abs(picture.pixelColor(x, y).lightness() - plain.lightness()) > 24;
        return marked;
    };
    const QRect surveyPage = rectOf(control(device, "introFlowSurveyPage"));
    const json keyboard = command(device, json{{"method", "focus"}}).value("focus", json());
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(surveyPage.left() + 20), QString::number(surveyPage.top() + 90)});
    const char* boxes[] = {"surveyTermsCheckbox", "surveyMarketingCheckbox"};
    for (const char* box : boxes) {
        int marked = -1;
        EXPECT_TRUE(until([&] { return (marked = marksIn(box)) == 0; })) << box << ": " << marked << " pixels of a mark with the pointer away";
    }
    for (const char* box : boxes) {
        const QRect row = rectOf(control(device, box));
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(row.left() + 10), QString::number(row.top() + 10)});
        int marked = -1;
        EXPECT_TRUE(until([&] { return (marked = marksIn(box)) > 8; })) << box << ": " << marked << " pixels of a mark under the pointer";
        EXPECT_FALSE(control(device, box).value("checked", true)) << "pointing at it ticks nothing";
    }
    EXPECT_EQ(command(device, json{{"method", "focus"}}).value("focus", json()), keyboard) << "pointing moves no keyboard";

    // "Privacy Policy" opens the site's page in the browser and leaves the box as it was.
    const json links = (*terms)["links"];
    ASSERT_EQ(links.size(), 2u);
    clickAt(rectOf(links[1]));
    const QString website = server_.baseUrl() + "/website";
    EXPECT_TRUE(until([&] { return browserPages(device).contains(website + "/privacy-policy"); })) << browserPages(device).join(' ').toStdString();
    EXPECT_FALSE(control(device, "surveyTermsCheckbox").value("checked", true));
    EXPECT_FALSE(control(device, "surveyDoneButton").value("enabled", true));
    clickAt(rectOf(*terms), 4);
    EXPECT_TRUE(until([&] { return control(device, "surveyDoneButton").value("enabled", false); }));
    const auto done = shownControl(device, "surveyDoneButton");
    ASSERT_TRUE(done);
    clickAt(rectOf(*done));

    // The account is made with the split name, and the signed-in page replaces the survey.
    ASSERT_TRUE(shownControl(device, "authenticatedPage", 45000));
    json created;
    EXPECT_EQ(requestsTo("POST", "/account", &created), 1);
    EXPECT_EQ(created["first_name"], "Mary");
    EXPECT_EQ(created["last_name"], "Ann Smith");
}

TEST_F(IntroFlowAcrossProcesses, AMailedLinkOpenedThroughTheDesktopSignsInAndTheSurveyCreatesTheAccount) {
    signUpByMailedLink(kLight);
}

TEST_F(IntroFlowAcrossProcesses, TheSameWayInTheDarkScheme) { signUpByMailedLink(kDark); }

TEST_F(IntroFlowAcrossProcesses, LinksOpenedWhileTheAppIsQuitSignInOrShowWhyNot) {
    startPortal(kLight);
    // A data folder where an earlier request stored the address, the app quit since.
    Device& first = deviceWithDesktop("A");
    ASSERT_TRUE(shownControl(first, "introFlowPage"));
    quit(first);
    json preferences = stored(first);
    preferences["ZynAuthRepository.loginEmail"] = kNewUser.toStdString();
    writeFile(first.dataFile("preferences.json"), QByteArray::fromStdString(preferences.dump()));

    // xdg-open of a fresh link starts the app, which signs in without input.
    const QString link = clickedLink(requestLink(kNewUser));
    ASSERT_TRUE(link.startsWith("quillane://sign-in?")) << link.toStdString();
    launch(first, desktopEnvironment(first), "xdg-open", {link});
    startedByXdgOpen_.insert(&first);
    fitWindow(first);
    ASSERT_TRUE(shownControl(first, "surveyNameField", 45000));
    EXPECT_FALSE(stored(first).contains("ZynAuthRepository.loginLink")) << stored(first).dump();

    // A second data folder with the same stored address, handed that used link: the message
    // once, and the link is gone, so nothing at the next start.
    Device& second = deviceWithDesktop("B");
    ASSERT_TRUE(shownControl(second, "introFlowPage"));
    quit(second);
    preferences = stored(second);
    preferences["ZynAuthRepository.loginEmail"] = kNewUser.toStdString();
    writeFile(second.dataFile("preferences.json"), QByteArray::fromStdString(preferences.dump()));
    launch(second, desktopEnvironment(second), {}, {link});
    const std::string used = "The link is expired or has already been used. Please try again.";
    ASSERT_TRUE(showsSnackbar(second, used)) << second.log().toStdString();
    EXPECT_EQ(snackbars(second), json::array({used}));
    EXPECT_TRUE(until([&] { return !stored(second).contains("ZynAuthRepository.loginLink"); })) << stored(second).dump();
    EXPECT_EQ(stored(second).value("ZynAuthRepository.loginEmail", std::string()), kNewUser.toStdString());
    quit(second);
    launch(second, desktopEnvironment(second));
    fitWindow(second);
    // Every message from the start until the intro is over (a snackbar lasts 4 s).
    json seen = json::array();
    EXPECT_TRUE(until([&] {
        for (const json& message : snackbars(second)) seen.push_back(message);
        return control(second, "introFlowPage").value("introCompleted", false);
    })) << second.log().toStdString();
    EXPECT_EQ(seen, json::array());

    // Without a stored address: the link cannot be completed here.
    Device& third = deviceWithDesktop("C", {}, {clickedLink(requestLink("other@example.com"))});
    EXPECT_TRUE(showsSnackbar(third,
                              "Error: the same link cannot be used across multiple devices or platforms. Please generate a new link for each "
                              "one."))
        << third.log().toStdString();
    EXPECT_EQ(shell(third).value("screen", std::string()), "introFlowScreen");

    // A window started signed out by a link to a page: once the intro shows, nothing stays
    // behind it, the route is "/" (and its first page).
    Device& fourth = deviceWithDesktop("D", {}, {"quillane://app/settings?x=1"});
    json screen;
    EXPECT_TRUE(until([&] {
        screen = shell(fourth);
        return screen.value("screen", std::string()) == "introFlowScreen" && screen.value("route", std::string()) == "/inbox";
    })) << screen.dump();
    EXPECT_EQ(screen.value("historyEntries", 0), 1);

    // "Continue with Google": this platform has no Google flow, and the window says so in the
    // general line and stays (it ended with a segmentation fault when the helper answered).
    const auto google = shownControl(fourth, "loginButtonSignIn");
    ASSERT_TRUE(google);
    clickAt(rectOf(*google));
    EXPECT_TRUE(until([&] {
        for (const json& shown : snackbars(fourth))
            if (shown.get<std::string>().find("Google sign-in is not available on this platform") != std::string::npos) return true;
        return false;
    })) << snackbars(fourth).dump() << fourth.log().toStdString();
    ASSERT_EQ(fourth.app.state(), QProcess::Running) << fourth.log().toStdString();

    // F10 pops the signed-out menu up (the desktop shows no menu bar); Escape closes it.
    const auto page = shownControl(fourth, "introFlowPage");
    ASSERT_TRUE(page);
    xdotool(xvfb_.display(), {"mousemove", QString::number(rectOf(*page).center().x()), QString::number(rectOf(*page).center().y())});
    key("F10");
    EXPECT_TRUE(until([&] { return shell(fourth).value("popup", false); })) << shell(fourth).dump();
    key("Escape");
    EXPECT_TRUE(until([&] { return !shell(fourth).value("popup", true); })) << shell(fourth).dump();

    // Ctrl+W on the intro page asks the window to close: its process ends.
    key("ctrl+w");
    EXPECT_TRUE(until([&] { return fourth.app.state() == QProcess::NotRunning; }, 15000)) << fourth.log().toStdString();
    EXPECT_EQ(fourth.app.exitCode(), 0);
}

}  // namespace
}  // namespace quillane::host::e2e

#include "intro_flow_e2e_test.moc"
