// The profile tab over its model in a themed window: typed names reach the model (one save with
// both), a cleared name turns its field red with "Please enter a name" while the caret stays, the
// fields follow the record, and the deletion dialog deletes only once its box is ticked.
#include "ui/quillane/ui/settings/settings_profile_content.h"

#include "ui/quillane/ui/settings/profile_picture.h"
#include "ui/quillane/ui/settings/settings_page.h"
#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/form/form_input_field.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::Names;

// The RecordingProfile base holds both ends: user feeds records to the model, while saved, deleted
// and avatarPicks record what the model asks for. The tests act on the real widgets and move time
// by hand through the fake clock.
class SettingsProfileContentTest : public ::testing::Test, protected testing::RecordingProfile {
protected:
    // The clock and its scope come before the window, so the widgets are destroyed first, with the
    // fake clock still in force.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    std::shared_ptr<ProfileViewModel> model;
    SettingsProfileContent* content = nullptr;

    void SetUp() override {
        window.resize(900, 700);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        model = std::make_shared<ProfileViewModel>(services());
        model->initialize([] {});
        content = new SettingsProfileContent(model, &window);
        window.layout()->addWidget(content);
        window.show();
        // Typing in these tests goes to the application's focus widget, which needs an active
        // window.
        QApplication::setActiveWindow(&window);
    }
    // Longer than the two seconds a typed name waits before it is saved, so a save still pending
    // fires while the fixture is alive.
    void TearDown() override { clock.elapse(3s); }

    static User alice() { return testing::alice(); }
    // Reads the text from the editor's controller, as the field is an editor of its own and not a
    // QLineEdit.
    static QString textOf(zyn::FormInputField* field) { return field->field().controller().text().text(); }
    // Returns the message only if a visible label really shows it. A message that is set on the
    // field but not displayed gives an empty string, the same as no message.
    static QString messageOf(zyn::FormInputField* field) {
        for (QLabel* label : field->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == field->tertiaryLabel()) return label->text();
        return {};
    }
    // Focuses the field, selects everything in it and types `text` (empty: deletes it).
    void retype(zyn::FormInputField* field, const QString& text) {
        field->field().focusNode().requestFocus();
        // The keys go to whichever widget took the focus, since that may be one inside the field.
        // If none did, the assertion leaves this helper only, and the calling test goes on with a
        // recorded failure.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Backspace);
        // Asks for the focus widget again, because emptying the field puts it into its error state
        // and the widget from before need not be the one with the focus now.
        if (!text.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), text);
    }
    zyn::ModalDialog* dialog() { return testing::openModalDialog(window); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

TEST_F(SettingsProfileContentTest, TheFieldsFollowTheRecordAndTheEmailCannotBeEdited) {
    // No record has arrived yet, so the field must be empty and not fail on the missing user.
    EXPECT_EQ(textOf(content->firstNameField()), "");
    user.add(alice());
    EXPECT_EQ(textOf(content->firstNameField()), "Alice");
    EXPECT_EQ(textOf(content->lastNameField()), "Liddell");
    EXPECT_EQ(textOf(content->emailField()), "alice@example.com");
    EXPECT_EQ(content->emailField()->variant(), zyn::FormInputFieldVariant::disabled);
    // The disabled look alone would not stop typing, so the test also checks that the field cannot
    // take the focus.
    EXPECT_FALSE(content->emailField()->field().focusNode().canRequestFocus());
    User renamed = alice();
    renamed.firstName = "Alicia";
    user.add(renamed);
    EXPECT_EQ(textOf(content->firstNameField()), "Alicia");

    // A new theme makes the parts again in its colours; the texts and the focus stay.
    content->lastNameField()->field().focusNode().requestFocus();
    // Searches for the label on each call, since the theme change replaces it. If the label is
    // missing the result is an invalid colour, which fails the comparisons.
    const auto titleColour = [this] {
        for (QLabel* label : content->findChildren<QLabel*>())
            if (label->text() == "Personal info") return label->palette().color(QPalette::WindowText);
        return QColor();
    };
    EXPECT_EQ(titleColour(), zyn::QuillaneThemeData().colorScheme().textPrimary);
    const auto dark = zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark);
    zyn::QuillaneTheme::provide(&window, dark);
    EXPECT_EQ(titleColour(), dark.colorScheme().textPrimary);
    // Guards the check before it: if both themes had the same text colour, the title would match
    // the dark theme without having been rebuilt.
    EXPECT_NE(dark.colorScheme().textPrimary, zyn::QuillaneThemeData().colorScheme().textPrimary);
    EXPECT_EQ(textOf(content->firstNameField()), "Alicia");
    EXPECT_EQ(textOf(content->emailField()), "alice@example.com");
    EXPECT_TRUE(content->lastNameField()->field().hasFocus());
}

TEST_F(SettingsProfileContentTest, AClickOnThePhotoChangesItAndItsCoverFollowsHoverPressAndUpload) {
    user.add(alice());
    ProfilePicture* picture = content->picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(56, 56));
    EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(picture->cover(), ProfilePicture::Cover::none);
    // An unfinished completer holds the upload open, so the covers shown during it can be checked.
    // It ends only at picking->complete().
    picking = std::make_shared<kit::Completer<void>>();
    // Pressed where the photo is drawn, as the pointer reaches it: on the innermost widget there.
    QWidget* photo = picture->childAt(28, 28);
    ASSERT_NE(photo, nullptr);
    // Mouse positions are relative to the widget that receives them, so the middle of the picture
    // is converted to the inner widget's coordinates.
    const QPoint middle = photo->mapFrom(picture, QPoint(28, 28));
    QTest::mousePress(photo, Qt::LeftButton, {}, middle);
    EXPECT_EQ(picture->cover(), ProfilePicture::Cover::pencil);
    // Four steps of 60 ms make 240 ms of fake time. Events are processed after each one, so the
    // press animation gets to run its frames before the scale is read.
    for (int i = 0; i < 4; ++i) {
        clock.advance(60ms);
        QApplication::processEvents();
    }
    // The tolerance lets the animation end a trace away from 0.92 while still ruling out the
    // resting size.
    EXPECT_NEAR(picture->shownScale(), 0.92, 0.005);
    QTest::mouseRelease(photo, Qt::LeftButton, {}, middle);
    EXPECT_EQ(avatarPicks, 1);
    // Not hovered (the test's mouse never entered): the plain circle while it uploads.
    EXPECT_TRUE(model->isUploadingAvatar());
    EXPECT_EQ(picture->cover(), ProfilePicture::Cover::circle);
    // The enter event is made by hand because QTest's press and release did not bring one. While
    // the upload runs, hovering must bring the pencil back in place of the plain circle.
    QEnterEvent enter(QPointF(28, 28), QPointF(28, 28), picture->mapToGlobal(QPointF(28, 28)));
    QApplication::sendEvent(picture, &enter);
    EXPECT_EQ(picture->cover(), ProfilePicture::Cover::pencil);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picture, &leave);
    picking->complete();
    EXPECT_FALSE(model->isUploadingAvatar());
    EXPECT_EQ(picture->cover(), ProfilePicture::Cover::none);
    // A press let go outside picks nothing.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(28, 28));
    // The picture is 56 wide, so x = 80 lies outside it. The release still goes to the picture, as
    // it does for a real drag out, and the count must stay at 1.
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(80, 28));
    EXPECT_EQ(avatarPicks, 1);
}

TEST_F(SettingsProfileContentTest, TypedNamesSaveOnceWithBothAndAClearedNameShowsItsErrorInPlace) {
    user.add(alice());
    retype(content->firstNameField(), "Alicia");
    clock.elapse(1500ms);
    retype(content->lastNameField(), "Hargreaves");
    // Typing restarts the wait. The first name was typed 1500 ms earlier, so this point is 3499 ms
    // after it and only 1999 ms after the last name. A wait that was not restarted would have
    // saved 500 ms into this step.
    clock.elapse(1999ms);
    EXPECT_TRUE(saved.empty());
    clock.elapse(1ms);
    // One millisecond more completes the two seconds since the last change, and the single save
    // holds both names.
    EXPECT_EQ(saved, (std::vector<Names>{{"Alicia", "Hargreaves"}}));

    // Clearing a name: the field turns red under the keyboard, its caret and text kept.
    saved.clear();
    zyn::FormInputField* first = content->firstNameField();
    {
        retype(first, "");
        EXPECT_EQ(first->variant(), zyn::FormInputFieldVariant::error);
        EXPECT_EQ(messageOf(first), "Please enter a name");
        EXPECT_EQ(textOf(first), "");
        EXPECT_TRUE(first->field().hasFocus());
        // Only the cleared field may turn red; its neighbour keeps its normal look.
        EXPECT_EQ(content->lastNameField()->variant(), zyn::FormInputFieldVariant::normal);
        // Well past the two-second wait, so an empty name is held back and not just late.
        clock.elapse(5s);
        EXPECT_TRUE(saved.empty());
    }
    // Types without focusing the field again. The letters arrive only if the change to the error
    // state left the focus and caret where they were.
    QTest::keyClicks(QApplication::focusWidget(), "Al");
    EXPECT_EQ(first->variant(), zyn::FormInputFieldVariant::normal);
    EXPECT_EQ(messageOf(first), "");
    EXPECT_EQ(textOf(first), "Al");
    clock.elapse(2s);
    // The save carries the corrected first name together with the last name from before, which was
    // not touched this time.
    EXPECT_EQ(saved, (std::vector<Names>{{"Al", "Hargreaves"}}));

    // For looking at: QUILLANE_GRAB_DIR gets the tab in the settings page, with a name in error
    // and with the deletion dialog open, light and dark.
    const QByteArray dir = qgetenv("QUILLANE_GRAB_DIR");
    // An ordinary run ends here; the rest only writes pictures and checks nothing.
    if (dir.isEmpty()) return;
    for (const bool dark : {false, true}) {
        QWidget frame;
        frame.resize(1000, 720);
        zyn::QuillaneTheme::provide(&frame, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        SettingsPage::Services services;
        // The content in the new frame shares the fixture's model, so it opens with the record and
        // names reached above.
        services.makeTabContent = [this](SettingsTab, QWidget* parent) -> QWidget* { return new SettingsProfileContent(model, parent); };
        auto* page = new SettingsPage(SettingsTab::profile, std::move(services), &frame);
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, zyn::QuillaneTheme::of(&frame).colorScheme().background);
        page->setPalette(p);
        layout->addWidget(page);
        // Hides the first window so that the frame can become active and receive the typing below.
        window.hide();
        frame.show();
        QApplication::setActiveWindow(&frame);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // qWait lets real time pass for layout and painting, whereas clock.elapse() moves only the
        // fake clock. Where an animation is involved both are used.
        QTest::qWait(100);
        frame.grab().save(QString::fromUtf8(dir) + QStringLiteral("/profile-") + theme + QStringLiteral(".png"));
        auto* shown = page->findChild<SettingsProfileContent*>();
        retype(shown->lastNameField(), "");
        QTest::qWait(100);
        frame.grab().save(QString::fromUtf8(dir) + QStringLiteral("/profile-error-") + theme + QStringLiteral(".png"));
        // Puts the name back, so the pictures of the dialog show the field without its error and
        // the next theme starts from a valid name.
        retype(shown->lastNameField(), "Hargreaves");
        click(shown->deleteAccountButton());
        clock.elapse(1s);
        QTest::qWait(400);
        frame.grab().save(QString::fromUtf8(dir) + QStringLiteral("/profile-delete-") + theme + QStringLiteral(".png"));
        for (auto* d : frame.findChildren<zyn::ModalDialog*>()) click(d->findChild<zyn::FormInputCheckbox*>());
        QTest::qWait(100);
        frame.grab().save(QString::fromUtf8(dir) + QStringLiteral("/profile-delete-ticked-") + theme + QStringLiteral(".png"));
        // Cancel clears the tick in the shared model as well as closing the dialog, so the dark
        // pass begins with an empty box like the light one.
        for (auto* d : frame.findChildren<zyn::ModalDialog*>()) click(d->secondaryButton());
        clock.elapse(1s);
    }
}

// The tick is kept in the model and not in the dialog, so it carries over from one opening to the
// next. The cases rely on this and must run in the order given.
TEST_F(SettingsProfileContentTest, TheDeletionDialogDeletesOnlyOnceItsBoxIsTicked) {
    user.add(alice());
    // tick asks for the box to be ticked before answering, and tickedAfter is what the model must
    // hold once the answer has been handled.
    struct Case {
        const char* name;
        bool tick;
        const char* answer;  // "delete", "cancel", "escape"
        int deleted;
        bool tickedAfter;
    } cases[] = {
        {"Delete Account without the tick does nothing", false, "delete", 0, false},
        {"Escape keeps the tick for the next opening", true, "escape", 0, true},
        {"Cancel clears the tick", false, "cancel", 0, false},
        {"ticked, Delete Account closes and deletes", true, "delete", 1, true},
    };
    // Traced through: the first case leaves the box empty; the second ticks it and Escape keeps
    // it; the third opens with it ticked and Cancel clears it; the fourth has to tick it again
    // before deleting.
    for (const auto& c : cases) {
        deleted = 0;
        click(content->deleteAccountButton());
        zyn::ModalDialog* d = dialog();
        ASSERT_NE(d, nullptr) << c.name;
        auto* box = d->findChild<zyn::FormInputCheckbox*>();
        ASSERT_NE(box, nullptr) << c.name;
        auto* primary = qobject_cast<zyn::ZynButton*>(d->primaryButton());
        ASSERT_NE(primary, nullptr);
        // The box shows the tick as it was left.
        EXPECT_EQ(box->props().value, model->allowAccountDeletion()) << c.name;
        // A click toggles the box, so it is made only when the box is still empty. Otherwise it
        // would take away a tick left by an earlier case.
        if (c.tick && !model->allowAccountDeletion()) click(box);
        EXPECT_EQ(box->props().value, model->allowAccountDeletion()) << c.name;
        // The button is switched off by having no handler, so an empty onPressed is what keeps the
        // click in the first case from deleting.
        EXPECT_EQ(static_cast<bool>(primary->props().onPressed), model->allowAccountDeletion()) << c.name;
        const std::string answer = c.answer;
        if (answer == "delete") click(primary);
        if (answer == "cancel") click(d->secondaryButton());
        if (answer == "escape") QTest::keyClick(d, Qt::Key_Escape);
        clock.elapse(1s);
        // Only Delete Account without the tick leaves the dialog open; every other answer must
        // close it.
        const bool stillOpen = answer == "delete" && c.deleted == 0;
        EXPECT_EQ(dialog() != nullptr, stillOpen) << c.name;
        EXPECT_EQ(deleted, c.deleted) << c.name;
        EXPECT_EQ(model->allowAccountDeletion(), c.tickedAfter) << c.name;
        // Closes the dialog left open by that case. The second wait then lets it go away, so that
        // the next case finds its own dialog and not this one.
        if (stillOpen) QTest::keyClick(dialog(), Qt::Key_Escape);
        clock.elapse(1s);
        ASSERT_EQ(dialog(), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace quillane
