#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/settings/profile_view_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

namespace kit::editor {
class AttributedTextEditingController;
}

namespace zyn {
class FormInputField;
class ZynButton;
}  // namespace zyn

namespace quillane {

class ProfilePicture;

// The profile tab: "Personal info" with the photo (a click changes it), the two name fields (saved by the model) and
// the e-mail address, which cannot be edited; then "Account deletion" with its button, which
// opens the deletion dialog. The fields follow the model whenever it changes; an empty name
// shows "Please enter a name" under its field.
class SettingsProfileContent final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsProfileContent(std::shared_ptr<ProfileViewModel> model, QWidget* parent = nullptr);
    ~SettingsProfileContent() override;

    zyn::FormInputField* firstNameField() const { return firstName_; }
    zyn::FormInputField* lastNameField() const { return lastName_; }
    zyn::FormInputField* emailField() const { return email_; }
    zyn::ZynButton* deleteAccountButton() const { return deleteAccount_; }
    ProfilePicture* picture() const { return picture_; }

private:
    void build();
    void clear();
    void showModel();

    std::shared_ptr<ProfileViewModel> model_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> firstText_, lastText_, emailText_;
    zyn::FormInputField* firstName_ = nullptr;
    zyn::FormInputField* lastName_ = nullptr;
    zyn::FormInputField* email_ = nullptr;
    zyn::ZynButton* deleteAccount_ = nullptr;
    ProfilePicture* picture_ = nullptr;
    kit::Subscription listener_;
};

// The deletion dialog over `context`: the tick box follows the model's deletion box, "Delete
// Account" works only while it is ticked (it closes the dialog, then starts the deletion),
// "Cancel" clears the box and closes. Completes when the dialog has closed.
QCoro::Task<> showDeleteAccountPopover(QWidget* context, std::shared_ptr<ProfileViewModel> model);

}  // namespace quillane
