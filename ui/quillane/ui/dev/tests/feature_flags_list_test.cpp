// The developers' flag list over a model of recorded calls: a row per stored flag in order, the
// fire mark only on flags set on this installation (its tooltip's three lines, a click clearing
// it), a switch setting the opposite value, and the list following the table.
#include "ui/quillane/ui/dev/feature_flags_list.h"

#include "kit/async/behavior_subject.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quillane {
namespace {

FeatureFlag flag(const QString& key, bool value, bool setByUser) { return {key, key + " name", key + " description", value, setByUser}; }

class FeatureFlagsListTest : public ::testing::Test {
protected:
    QWidget window;
    kit::BehaviorSubject<std::vector<FeatureFlag>> stored;
    QStringList calls;
    std::shared_ptr<FeatureFlagsViewModel> model;
    FeatureFlagsList* list = nullptr;

    void SetUp() override {
        window.resize(600, 500);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        FeatureFlagsViewModel::Services s;
        s.watchFlags = [this] { return stored.stream(); };
        s.overrideFlag = [this](QString key, bool value) -> QCoro::Task<> {
            calls << QStringLiteral("override %1 %2").arg(key).arg(value);
            co_return;
        };
        s.clearFlag = [this](QString key) -> QCoro::Task<> {
            calls << QStringLiteral("clear ") + key;
            co_return;
        };
        model = std::make_shared<FeatureFlagsViewModel>(std::move(s));
        model->initialize();
        list = new FeatureFlagsList(model, &window);
        window.layout()->addWidget(list);
        window.show();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    template <class T>
    T* find(const QString& name) { return list->findChild<T*>(name); }
};

TEST_F(FeatureFlagsListTest, RowsFollowTheTableAndTheFireMarkShowsOnlyWhereTheValueWasSetHere) {
    stored.add({flag("inAppTutorial", false, false), flag("meetingSummaries", true, true)});
    settle();
    ASSERT_NE(find<QWidget>("featureFlag:inAppTutorial"), nullptr);
    ASSERT_NE(find<QWidget>("featureFlag:meetingSummaries"), nullptr);
    EXPECT_LT(find<QWidget>("featureFlag:inAppTutorial")->y(), find<QWidget>("featureFlag:meetingSummaries")->y());
    EXPECT_EQ(find<QWidget>("featureFlagFire:inAppTutorial"), nullptr);
    QWidget* fire = find<QWidget>("featureFlagFire:meetingSummaries");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->toolTip(), "The value of this feature flag has been set in the app so \nthe value from RemoteConfig is ignored. Tap on this icon \n"
                               "to get the value from RemoteConfig in the next app start.\n");
    EXPECT_FALSE(find<zyn::ZynToggleButton>("featureFlagToggle:inAppTutorial")->isOn());
    EXPECT_TRUE(find<zyn::ZynToggleButton>("featureFlagToggle:meetingSummaries")->isOn());

    auto* toggle = find<zyn::ZynToggleButton>("featureFlagToggle:inAppTutorial");
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    QTest::mouseClick(fire, Qt::LeftButton, {}, fire->rect().center());
    settle();
    EXPECT_EQ(calls, (QStringList{"override inAppTutorial 1", "clear meetingSummaries"}));

    // The table's answer: the switch on with its mark, the other's mark gone.
    stored.add({flag("inAppTutorial", true, true), flag("meetingSummaries", true, false)});
    settle();
    EXPECT_TRUE(find<zyn::ZynToggleButton>("featureFlagToggle:inAppTutorial")->isOn());
    EXPECT_NE(find<QWidget>("featureFlagFire:inAppTutorial"), nullptr);
    EXPECT_EQ(find<QWidget>("featureFlagFire:meetingSummaries"), nullptr);
    model->dispose();
    stored.add({});
    settle();
    EXPECT_NE(find<QWidget>("featureFlag:inAppTutorial"), nullptr) << "a disposed model takes no further lists";
}

// A change of appearance builds the rows again: the new ones are shown where the old ones stood
// from the turn they are built on, so no event between (a press, a look at the list) meets a
// list without rows.
TEST_F(FeatureFlagsListTest, RowsBuiltAgainForANewAppearanceStandWhereTheOldOnesStoodAtOnce) {
    stored.add({flag("inAppTutorial", false, false), flag("meetingSummaries", true, true)});
    settle();
    const QPointer<QWidget> before = find<QWidget>("featureFlagFire:meetingSummaries");
    ASSERT_NE(before, nullptr);
    const QRect place(before->mapTo(&window, QPoint(0, 0)), before->size());
    // Looked at on every turn of the loop until the rows are built again.
    QStringList seen;
    struct Watch : QObject {
        std::function<void(QEvent*)> look;
        bool eventFilter(QObject*, QEvent* event) override {
            look(event);
            return false;
        }
    } watch;
    watch.look = [&](QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MetaCall && type != QEvent::Timer && type != QEvent::UpdateRequest && type != QEvent::Paint) return;
        QWidget* fire = find<QWidget>("featureFlagFire:meetingSummaries");
        if (fire && fire != before.data() && (!fire->isVisible() || QRect(fire->mapTo(&window, QPoint(0, 0)), fire->size()) != place))
            seen << QStringLiteral("hidden or elsewhere at event %1").arg(int(type));
    };
    qApp->installEventFilter(&watch);
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    for (int i = 0; i < 20 && (before || find<QWidget>("featureFlagFire:meetingSummaries") == nullptr); ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    settle();
    qApp->removeEventFilter(&watch);
    QWidget* after = find<QWidget>("featureFlagFire:meetingSummaries");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->isVisible());
    EXPECT_EQ(QRect(after->mapTo(&window, QPoint(0, 0)), after->size()), place);
    EXPECT_EQ(seen, QStringList());
}

}  // namespace
}  // namespace quillane
