// The integration detail page on a fake clock: the loading skeleton cross-fades into the loaded
// content over 180 ms (a rebuild within a state does not), and a header of another height grows to
// it over 100 ms.
#include "ui/quillane/ui/settings/integration_detail_page.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class IntegrationDetailPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared after the clock it refers to and before the window. Members are destroyed in
    // reverse order, so the fake clock is in place from before the widgets are built until they
    // have gone.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::BehaviorSubject<std::optional<QString>> url;
    kit::BehaviorSubject<std::optional<AccountSettings>> settings;
    IntegrationDetail served;
    std::shared_ptr<IntegrationDetailViewModel> model;
    // Owned by `window`, its Qt parent, so it is not deleted here.
    IntegrationDetailPage* page = nullptr;

    void SetUp() override {
        served.id = "mail";
        served.title = "Mail";
        served.description = "Sends your mail";
        served.settingsUrl = "http://127.0.0.1/settings";
        IntegrationDetailViewModel::Services s;
        s.watchIntegrationUrl = [this](QString) { return url.stream(); };
        s.watchSettings = [this] { return settings.stream(); };
        // Reads `served` when called, so a test can change it and then send a new address to have
        // the page load the new details. It never suspends, so the fetch ends within the call.
        s.getDetails = [this](QString) -> QCoro::Task<std::optional<IntegrationDetail>> { co_return std::optional<IntegrationDetail>(served); };
        s.performAction = [](QString, QString) -> QCoro::Task<> { co_return; };
        s.updateSetting = [](QString, QString, QString) -> QCoro::Task<> { co_return; };
        s.openUrl = [](QString) {};
        model = std::make_shared<IntegrationDetailViewModel>(std::move(s));
        model->initialize("mail", [](QString) {});
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        page = new IntegrationDetailPage({model, [] {}, [](const QString&) {}}, &window);
        window.layout()->addWidget(page);
        window.show();
        QApplication::processEvents();
    }
    // Moves in steps of 10 ms and lets Qt handle its events after each, so layout keeps up with
    // the animation. Times are rounded up to whole steps: 15 ms would advance the clock by 20.
    void advance(std::chrono::milliseconds ms) {
        for (auto left = ms; left > 0ms; left -= 10ms) {
            clock.advance(10ms);
            QApplication::processEvents();
        }
    }
    // Measures the header's parent, the box whose height is animated, not the header itself. A
    // missing header gives -1, which the check for a height above 0 catches.
    int headerBoxHeight() const {
        QWidget* header = page->findChild<QWidget*>("integrationDetailHeader");
        return header ? header->parentWidget()->height() : -1;
    }
};

TEST_F(IntegrationDetailPageTest, TheLoadedContentCrossFadesInAndAHeaderOfAnotherHeightGrowsToIt) {
    EXPECT_EQ(page->shownState(), "loading");
    EXPECT_EQ(page->crossFade(), std::nullopt);
    url.add(QString("http://127.0.0.1/mail"));
    advance(10ms);
    ASSERT_EQ(page->shownState(), "loaded");
    // With the 10 ms before, at most 90 of the 180 ms have passed, about half. The wide bounds of
    // 0.2 and 0.8 leave room for easing.
    advance(80ms);
    ASSERT_TRUE(page->crossFade().has_value()) << "the skeleton fades out over the content";
    EXPECT_GT(*page->crossFade(), 0.2);
    EXPECT_LT(*page->crossFade(), 0.8);
    EXPECT_NE(page->findChild<QWidget*>("integrationDetailFadingOut"), nullptr);
    // 240 ms in total, well past the end of the fade, so the fading copy must have been removed as
    // well.
    advance(150ms);
    EXPECT_EQ(page->crossFade(), std::nullopt);
    EXPECT_EQ(page->findChild<QWidget*>("integrationDetailFadingOut"), nullptr);
    const int oneLine = headerBoxHeight();
    ASSERT_GT(oneLine, 0);

    // A rebuild within the state (the appearance arrives) does not fade.
    settings.add(std::nullopt);
    // Short on purpose: a fade started by the rebuild would still be running after 20 of its 180
    // ms.
    advance(20ms);
    EXPECT_EQ(page->crossFade(), std::nullopt);

    // A three-line description: the header grows over 100 ms.
    served.description = "Sends your mail\nand files it\nand answers it";
    // The new address makes the model fetch again, which brings in the longer description set just
    // above.
    url.add(QString("http://127.0.0.1/mail2"));
    advance(40ms);
    const int growing = headerBoxHeight();
    advance(200ms);
    const int grown = headerBoxHeight();
    EXPECT_GT(grown, oneLine);
    // In whole pixels this means at least `oneLine`: the header must not shrink on the way, but
    // need not have gained a pixel yet.
    EXPECT_GT(growing, oneLine - 1);
    EXPECT_LT(growing, grown) << "still growing after 40 ms";
}

}  // namespace
}  // namespace quillane
