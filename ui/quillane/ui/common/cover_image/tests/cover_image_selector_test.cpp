/*
 * Drives the cover selector and the settings popover as real widgets in a shown window, over a
 * view model whose covers the test supplies. The fixture puts the theme and the model on the
 * window first, and each test then builds its widget as a child of it. Covers reach the selector
 * only when arrive() adds them, so the empty state can be examined before. Taps travel the other
 * way, through the model to a delegate that records them.
 */
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"

#include "kit/async/publish_subject.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Records the ids it is asked to set and emits nothing in return; a test plays the owner's answer
// by adding to `subject`.
struct OwnerDelegate final : CoverImageDelegate {
    kit::PublishSubject<std::optional<CoverImage>> subject;
    std::vector<QString> set;
    kit::Stream<std::optional<CoverImage>> watchCoverImage() override { return subject.stream(); }
    void setCoverImage(const QString& attachmentId) override { set.push_back(attachmentId); }
};

// The home's view model with six built-in covers (light and dark by turns), offered to a window.
class CoverImageSelectorTest : public ::testing::Test {
protected:
    // Declared before the model, so it is destroyed after it: the model's services reach it
    // through `this`.
    kit::PublishSubject<std::vector<PredefinedCoverImage>> predefined;
    std::shared_ptr<CoverImageViewModel> model;
    QWidget window;

    void SetUp() override {
        CoverImageViewModel::Services s;
        s.watchPredefinedCoverImages = [this] { return predefined.stream(); };
        // Answers at once with no colour, so no request stays open in these tests.
        s.dominantColor = [](const QString&, std::function<void(std::optional<QColor>)> done) { done(std::nullopt); };
        model = std::make_shared<CoverImageViewModel>(s);
        model->initialize(zyn::Brightness::light, QStringLiteral("/lists/a"), {});
        window.resize(500, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        provideCoverImageViewModel(&window, model);
        window.show();
    }
    void TearDown() override { model->dispose(); }
    void arrive() {
        std::vector<PredefinedCoverImage> all;
        for (int i = 0; i < 6; ++i)
            all.push_back(PredefinedCoverImage{QStringLiteral("a%1").arg(i), i % 2 == 0, QStringLiteral("https://img/%1.png").arg(i)});
        predefined.add(all);
    }
};

TEST_F(CoverImageSelectorTest, EveryBuiltInCoverIsOfferedTheShownOneMarkedAndATapChoosesIt) {
    auto* selector = new CoverImageSelector([] {}, ListImageSearch{QStringLiteral("a")}, &window);
    selector->setGeometry(0, 0, 400, 200);
    selector->show();
    EXPECT_TRUE(selector->thumbnailUrls().isEmpty()) << "no covers yet: only the upload button";
    EXPECT_FALSE(selector->offersImageSearch());
    arrive();
    EXPECT_EQ(selector->thumbnailUrls().size(), 6) << "light and dark covers alike";
    ASSERT_TRUE(model->displayedCoverImage());
    // The path and the light theme leave a0, a2 or a4 as the fallback. The test compares URLs with
    // the model instead of fixing which one.
    ASSERT_GE(selector->selectedIndex(), 0) << "the fallback shown is the one marked";
    EXPECT_EQ(selector->thumbnailUrls()[selector->selectedIndex()], model->displayedCoverImage()->url);
    // A tap asks the owner's delegate to take that cover.
    auto delegate = std::make_shared<OwnerDelegate>();
    model->setDelegate(delegate);
    std::vector<ThumbnailChip*> chips;
    // findChildren matches every QWidget here; the cast keeps the chips by their C++ type.
    for (QWidget* widget : selector->findChildren<QWidget*>())
        if (auto* chip = dynamic_cast<ThumbnailChip*>(widget)) chips.push_back(chip);
    ASSERT_EQ(chips.size(), 6u);
    QTest::mouseClick(chips[1], Qt::LeftButton, {}, chips[1]->rect().center());
    EXPECT_EQ(delegate->set, std::vector<QString>{QStringLiteral("a1")});
    // The owner's own cover, once it comes back, is the one marked.
    delegate->subject.add(CoverImage{QStringLiteral("a1"), QStringLiteral("https://img/1.png")});
    // a1 is a dark cover while the model is in the light theme: an owner's cover is marked
    // whatever its brightness.
    EXPECT_EQ(selector->selectedIndex(), 1);
    // Online, the image search is offered too.
    selector->setOnline(true);
    EXPECT_TRUE(selector->offersImageSearch());
    selector->setOnline(false);
    EXPECT_FALSE(selector->offersImageSearch());
}

TEST_F(CoverImageSelectorTest, TheSettingsPopoverContentReachesTheCoverViewModelFromTheOverlay) {
    auto* page = new QWidget;
    auto* wrapper = new PageSettingsPopoverWrapper(page, &window);
    wrapper->setGeometry(0, 0, 400, 300);
    wrapper->show();
    EXPECT_EQ(PageSettingsPopoverWrapper::of(page), wrapper);
    EXPECT_EQ(PageSettingsPopoverWrapper::of(&window), nullptr) << "outside any wrapper";
    // Becomes null if the popover deletes its content, so the pointer never dangles.
    QPointer<QWidget> content;
    auto shown = wrapper->showPopover([&] { return content = new QWidget; });
    QApplication::processEvents();
    ASSERT_TRUE(content);
    EXPECT_TRUE(wrapper->isOpen());
    // The content is created without a parent and is no child of `page`, yet a lookup starting
    // from it must end at the window's model.
    EXPECT_EQ(coverImageViewModelOf(content), model);
    zyn::closePopover(content);
    // Closing completes through the event loop, so the test lets it run, for five seconds at most,
    // until the popover's result is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(shown.isReady()); }, 5000));
    EXPECT_FALSE(wrapper->isOpen());
}

}  // namespace
}  // namespace quillane
