// The signed-out screens across the real processes: the intro page asks for a link, the browser's
// click on the mailed link reaches the running window through the app's URL scheme, and the
// first-run survey creates the account; xdotool at the controls the window's probe locates.
#include "tests/e2e/device_rig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

namespace quillane::host::e2e {
namespace {

class IntroFlowAcrossProcesses : public StandInDevices {
protected:
    // The control's screen rectangle once it shows and stands still (animations over), or none.
    std::optional<QRect> shownControl(Device& device, const QString& name, int timeoutMs = 30000) {
        const QRect screen(0, 0, 1024, 768);  // the rig's display
        QElapsedTimer waited;
        waited.start();
        std::optional<QRect> last;
        while (waited.elapsed() < timeoutMs) {
            const json rect = command(device, json{{"method", "controlRect"}, {"name", name.toStdString()}});
            if (rect.value("shown", false)) {
                const QRect now(rect["x"].get<int>(), rect["y"].get<int>(), rect["width"].get<int>(), rect["height"].get<int>());
                if (last == now && screen.contains(now)) return now;
                last = now;
            } else {
                last.reset();
            }
            QThread::msleep(150);
        }
        ADD_FAILURE() << name.toStdString() << " never showed still:\n" << device.log().toStdString();
        return std::nullopt;
    }
    void clickAt(const QRect& rect, int dx = -1) {
        const QPoint at = dx < 0 ? rect.center() : QPoint(rect.left() + dx, rect.center().y());
        xdotool(xvfb_.display(), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    void type(const QString& text) { xdotool(xvfb_.display(), {"type", "--delay", "20", text}); }
    void key(const QString& name) { xdotool(xvfb_.display(), {"key", name}); }
    // The newest mail's link, once the outbox has `count` mails.
    QString mailedLink(int count) {
        const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
        for (int waited = 0; waited < 15000; waited += 100) {
            const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
            if (mails.size() >= count) {
                QFile mail(outbox.filePath(mails.back()));
                if (mail.open(QIODevice::ReadOnly)) return QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
            }
            QThread::msleep(100);
        }
        return {};
    }
    // Grabs the window into the folder QUILLANE_E2E_SHOTS names, when it names one.
    void grab(Device& device, const QString& name) {
        const QString folder = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
        if (folder.isEmpty()) return;
        // For the developers' eyes only: once the screen's transitions have run.
        QThread::msleep(1500);
        command(device, json{{"method", "grabWindow"}, {"path", QDir(folder).filePath(name + ".png").toStdString()}});
    }
};

TEST_F(IntroFlowAcrossProcesses, AMailedLinkClickedInTheBrowserSignsInAndTheSurveyCreatesTheAccount) {
    Device& device = signedOutDevice("A");
    // The window within the rig's 1024 × 768 display, so that every control can be clicked.
    for (int tries = 0; tries < 300; ++tries) {
        const QString ids = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(device.app.processId())});
        if (!ids.isEmpty()) {
            for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) xdotool(xvfb_.display(), {"windowsize", id, "1000", "720"});
            break;
        }
        QThread::msleep(100);
    }
    const auto email = shownControl(device, "loginWithEmail");
    ASSERT_TRUE(email);
    grab(device, "intro-carousel");
    clickAt(*email);
    const auto field = shownControl(device, "loginEmailField");
    ASSERT_TRUE(field);
    clickAt(*field, 20);
    type("new@example.com");
    key("Return");
    const QString link = mailedLink(1);
    ASSERT_FALSE(link.isEmpty());
    ASSERT_TRUE(shownControl(device, "onboardingLoginUseAnotherAccount"));
    grab(device, "intro-link-sent");

    // The browser's click: the stand-in answers with the app's own link, which the desktop hands
    // to a second start of the application; that start gives it to the running window and ends.
    const QUrl mailed(link);
    const auto opened = server_.request("GET", mailed.path(QUrl::FullyEncoded) + '?' + mailed.query(QUrl::FullyEncoded));
    ASSERT_EQ(opened.status, 302);
    const QString appLink = QString::fromUtf8(opened.header("location"));
    ASSERT_TRUE(appLink.startsWith("quillane://sign-in?mode=signIn&oobCode=")) << appLink.toStdString();
    QProcess browserHandOff;
    browserHandOff.setProcessEnvironment(environmentOf(device));
    browserHandOff.start(QUILLANE_STAGED_APP, {appLink});
    ASSERT_TRUE(browserHandOff.waitForFinished(15000));
    EXPECT_EQ(browserHandOff.exitCode(), 0);

    // Signed in by the link, without an account yet: the survey asks for the name.
    const auto name = shownControl(device, "surveyNameField", 45000);
    ASSERT_TRUE(name);
    grab(device, "survey-name");
    clickAt(*name, 20);
    type("  Mary  Ann   Smith ");
    key("Return");
    const auto terms = shownControl(device, "surveyTermsCheckbox");
    ASSERT_TRUE(terms);
    grab(device, "survey-terms");
    clickAt(*terms, 4);
    const auto done = shownControl(device, "surveyDoneButton");
    ASSERT_TRUE(done);
    clickAt(*done);

    // The account is made with the split name, and the signed-in page replaces the survey.
    ASSERT_TRUE(shownControl(device, "authenticatedPage", 45000));
    const json requests = server_.control("requests").json()["requests"];
    json created;
    for (const json& request : requests)
        if (request["path"] == "/account" && request["method"] == "POST") created = request["body"];
    ASSERT_TRUE(created.is_object()) << requests.dump();
    EXPECT_EQ(created["first_name"], "Mary");
    EXPECT_EQ(created["last_name"], "Ann Smith");
}

}  // namespace
}  // namespace quillane::host::e2e
