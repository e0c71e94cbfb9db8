/*
 * Shows the person's names, email and picture in a form and passes edits on to the profile model.
 * A typed name goes to the model's modify methods, and model changes come back through
 * showModel(), which refreshes texts, error marks and picture. The text controllers belong to the
 * tab and outlive the fields, so a theme change can run clear(), build() and showModel() without
 * losing text. build() must come before showModel(), which uses the field pointers unchecked.
 * Account deletion runs in a separate modal whose tick is kept in the model.
 */
#include "ui/quillane/ui/settings/settings_profile_content.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/ui/settings/profile_picture.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/form/form_input_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillane {

namespace {

constexpr int kProfileMaxWidth = 670;
constexpr int kProfileMargin = 24;

// Sets the controller's text only when it differs, so the caret of the field being typed in stays.
void showText(kit::editor::AttributedTextEditingController& controller, const QString& text) {
    // When the model hands back the very text just typed, the call ends here and the field is left
    // untouched.
    if (controller.text().text() == text) return;
    controller.setText(kit::editor::AttributedText(text));
}

}  // namespace

// The controllers are made in the initializer list because build() hands their plain pointers to
// the fields. The body reads model_, as the parameter has been moved from.
SettingsProfileContent::SettingsProfileContent(std::shared_ptr<ProfileViewModel> model, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      firstText_(std::make_unique<kit::editor::AttributedTextEditingController>()),
      lastText_(std::make_unique<kit::editor::AttributedTextEditingController>()),
      emailText_(std::make_unique<kit::editor::AttributedTextEditingController>()) {
    setObjectName(QStringLiteral("settingsProfileContent"));
    build();
    // Every colour is read as the parts are made, so a new theme makes them again; the texts
    // live in the controllers and stay.
    zyn::QuillaneTheme::depend(this, [this] {
        // Focus has to be read before clear() deletes the fields; afterwards firstName_ and
        // lastName_ point at new ones. The email field is disabled, so its focus is not carried
        // over.
        const bool firstFocused = firstName_->field().hasFocus();
        const bool lastFocused = lastName_->field().hasFocus();
        clear();
        build();
        showModel();
        if (firstFocused) firstName_->field().focusNode().requestFocus();
        if (lastFocused) lastName_->field().focusNode().requestFocus();
    });
    if (model_) listener_ = model_->addListener([this] { showModel(); });
    // build() leaves the fields without values, so the first fill is asked for here. It also runs
    // without a model and then shows empty texts.
    showModel();
}

SettingsProfileContent::~SettingsProfileContent() {
    // Ends the subscription first: after clear() the field pointers are stale, and a model change
    // arriving then would have showModel() use them.
    listener_ = {};
    // The fields go before the controllers they hold.
    clear();
}

// Leaves the tab bare for build(). The layout must go too, since a widget that still has one does
// not take another. The widget pointers are stale from here until build() sets them again.
void SettingsProfileContent::clear() {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    delete layout();
}

void SettingsProfileContent::build() {
    const AppLocalizations& t = AppLocalizations::current();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kProfileMargin, 0, kProfileMargin, kProfileMargin);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kProfileMaxWidth);
    outer->addWidget(content, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The handlers below hold the model weakly, so the widgets do not keep it alive and an edit or
    // press after its end does nothing.
    std::weak_ptr<ProfileViewModel> weak = model_;
    // Starts with no user and no upload; showModel() puts in the real state. The upload is started
    // detached, so the press returns at once.
    picture_ = new ProfilePicture({UserStub::fromUser(nullptr), false, [weak] {
                                       if (auto m = weak.lock()) kit::startDetached(m->changeAvatar());
                                   }});
    // A name field named `name` ("profile<name>Field", its input "…Input", its message "…Message").
    const auto nameField = [content](kit::editor::AttributedTextEditingController* controller, const QString& label, const QString& name,
                                     std::function<void(const QString&)> onChanged) {
        zyn::FormInputField::Props props;
        // A plain pointer: the tab owns the controller, so the field has to be deleted first,
        // which clear() sees to in the destructor.
        props.controller = controller;
        props.primaryLabel = label;
        props.hintText = label;
        props.onChanged = std::move(onChanged);
        auto* field = new zyn::FormInputField(std::move(props), content);
        field->setObjectName(QStringLiteral("profile") + name + QStringLiteral("Field"));
        field->field().setObjectName(QStringLiteral("profile") + name + QStringLiteral("Input"));
        field->messageLabel()->setObjectName(QStringLiteral("profile") + name + QStringLiteral("Message"));
        return field;
    };
    // The handler only tells the model. The error mark comes the other way, when showModel() asks
    // isFirstNameInvalid().
    firstName_ = nameField(firstText_.get(), t.settingsProfileFirstNamePlaceholder(), QStringLiteral("FirstName"), [weak](const QString& text) {
        if (auto m = weak.lock()) m->modifyFirstName(text);
    });
    lastName_ = nameField(lastText_.get(), t.settingsProfileLastNamePlaceholder(), QStringLiteral("LastName"), [weak](const QString& text) {
        if (auto m = weak.lock()) m->modifyLastName(text);
    });
    auto* names = new QWidget(content);
    auto* namesRow = new QHBoxLayout(names);
    namesRow->setContentsMargins(16, 0, 16, 0);
    namesRow->setSpacing(16);
    // Top alignment keeps the two names level when an error message makes only one of them taller.
    namesRow->addWidget(firstName_, 1, Qt::AlignTop);
    namesRow->addWidget(lastName_, 1, Qt::AlignTop);
    zyn::FormInputField::Props email;
    email.controller = emailText_.get();
    email.primaryLabel = t.settingsProfileYourPrimaryEmailField();
    // The address is only shown: the field is disabled and has no onChanged, and its text comes
    // from showModel() through the controller.
    email.variant = zyn::FormInputFieldVariant::disabled;
    email_ = new zyn::FormInputField(std::move(email), content);
    email_->setObjectName(QStringLiteral("profileEmailField"));
    email_->field().setObjectName(QStringLiteral("profileEmailInput"));
    auto* emailBox = new QWidget(content);
    auto* emailRow = new QHBoxLayout(emailBox);
    emailRow->setContentsMargins(16, 0, 16, 0);
    emailRow->addWidget(email_);
    column->addWidget(zyn::makeFormSection(
        {zyn::makeFormGroupHeader(t.settingsProfileTitle(), t.settingsProfileSubtitle(), picture_, content), names, emailBox}, 24,
        content));

    zyn::ZynButton::Props remove;
    remove.label = t.settingsDeleteAccountTitle();
    remove.borderRadius = 999;
    remove.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::negative);
    QPointer<SettingsProfileContent> self = this;
    remove.onPressed = [self] {
        // model_ is read at the press, not when the button is made. The modal gets a shared
        // pointer, so the model lives on while the dialog is open even if the tab goes.
        if (self) kit::startDetached(showDeleteAccountPopover(self, self->model_));
    };
    deleteAccount_ = new zyn::ZynButton(std::move(remove));
    deleteAccount_->setObjectName(QStringLiteral("profileDeleteAccountButton"));
    column->addWidget(zyn::makeFormSection(
        {zyn::makeFormGroupHeader(t.settingsDeleteAccountSectionTitle(), t.settingsDeleteAccountSectionInfo(), deleteAccount_, content)},
        0, content));
    column->addStretch(1);

}

void SettingsProfileContent::showModel() {
    // One branch is a temporary, so the whole expression is one too, and the reference keeps that
    // copy alive to the end of the function. The pointer to the user passed to fromUser() below
    // relies on it.
    const std::optional<User>& user = model_ ? model_->user() : std::optional<User>();
    showText(*firstText_, user ? user->firstName : QString());
    showText(*lastText_, user ? user->lastName : QString());
    showText(*emailText_, user ? user->email : QString());
    const QString error = AppLocalizations::current().settingsProfileNameFieldErrorMessage();
    // Holds error by reference, which is fine only because it is called within this function. A
    // valid name passes an empty message, which replaces an earlier error.
    const auto show = [&error](zyn::FormInputField* field, bool invalid) {
        field->setVariant(invalid ? zyn::FormInputFieldVariant::error : zyn::FormInputFieldVariant::normal, invalid ? error : QString());
    };
    show(firstName_, model_ && model_->isFirstNameInvalid());
    show(lastName_, model_ && model_->isLastNameInvalid());
    // Starts from the current props so that the change-picture handler set in build() is kept;
    // only the user and the upload state are replaced.
    ProfilePicture::Props picture = picture_->props();
    picture.user = UserStub::fromUser(user ? &*user : nullptr);
    picture.isUploading = model_ && model_->isUploadingAvatar();
    picture_->setProps(std::move(picture));
}

QCoro::Task<> showDeleteAccountPopover(QWidget* context, std::shared_ptr<ProfileViewModel> model) {
    // Without a widget to show over or a model to act on, the task ends at once and no dialog
    // appears.
    if (!context || !model) co_return;
    std::function<QWidget*()> builder = [model]() -> QWidget* {
        const AppLocalizations& t = AppLocalizations::current();
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("deleteAccountModal"));
        QPointer<QWidget> self = holder;
        zyn::ModalDialog::Props props;
        props.title = t.settingsDeleteAccountPopupTitle();
        props.description = t.settingsDisconnectAccountPopupDescription();
        // The box starts from the model's value; its tap handler is put in by follow below.
        props.variant = zyn::ModalDialogVariantCheckbox{t.settingsDeleteAccountCheckbox(), model->allowAccountDeletion(), {}};
        props.primaryAction = zyn::ModalDialogAction{QStringLiteral("deleteAccount"), t.settingsDeleteAccountConfirmatationActionText(),
                                                     [self, model] {
                                                         // The tick is checked again at the press, so the
                                                         // account is deleted only while the model allows it
                                                         // at that moment. The dialog is closed before the
                                                         // deletion starts.
                                                         if (!self || !model->allowAccountDeletion()) return;
                                                         zyn::closeModal(self);
                                                         model->deleteUserAccount();
                                                     },
                                                     true};
        props.secondaryAction = zyn::ModalDialogAction{QStringLiteral("cancel"), t.cancel(), [self, model] {
                                                           // The tick lives in the model, not in the dialog.
                                                           // Without this, a box ticked and then cancelled
                                                           // would still be ticked when the dialog is next
                                                           // opened.
                                                           model->setAllowAccountDeletion(false);
                                                           if (self) zyn::closeModal(self);
                                                       }};
        auto* dialog = new zyn::ModalDialog(std::move(props), holder);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(dialog);
        // The box and the primary button follow the model while the dialog is open.
        QPointer<zyn::FormInputCheckbox> box = dialog->findChild<zyn::FormInputCheckbox*>();
        if (box) box->setObjectName(QStringLiteral("deleteAccountCheckbox"));
        QPointer<zyn::ZynButton> primary = qobject_cast<zyn::ZynButton*>(dialog->primaryButton());
        // Kept aside because follow replaces the button's handler with an empty one while the box
        // is unticked, and needs the original to put back.
        const auto primaryPress = primary ? primary->props().onPressed : std::function<void()>();
        // Copies the model's tick into both widgets. Ticking the box sets the model to true; the
        // model's change runs follow, which shows the tick and gives the button primaryPress.
        // Unticking takes the same way and leaves the button with an empty handler.
        const auto follow = [box, primary, primaryPress, model] {
            const bool allow = model->allowAccountDeletion();
            if (box) {
                auto p = box->props();
                p.value = allow;
                // A tap flips the model's value and not the box itself, so the box cannot show
                // something the model does not hold.
                p.onTap = [model] { model->setAllowAccountDeletion(!model->allowAccountDeletion()); };
                box->setProps(std::move(p));
            }
            if (primary) {
                auto p = primary->props();
                p.onPressed = allow ? primaryPress : std::function<void()>();
                primary->setProps(std::move(p));
            }
        };
        // Run once by hand, since the listener covers only later changes; an unticked start thus
        // takes the primary button's handler away before the dialog shows.
        follow();
        auto subscription = std::make_shared<kit::Subscription>(model->addListener(follow));
        // follow holds the model and the model's listener holds follow, so the two would keep each
        // other alive. Resetting the subscription when the holder is destroyed breaks that ring,
        // however the dialog was closed.
        QObject::connect(holder, &QObject::destroyed, [subscription] { *subscription = {}; });
        return holder;
    };
    QCoro::Task<std::any> shown = zyn::showZynModalAny(context, std::move(builder));
    // Waits until the modal is gone. Its result is not read, because the two actions have already
    // done their work on the model.
    co_await std::move(shown);
}

}  // namespace quillane

#include "moc_settings_profile_content.cpp"
