#pragma once

#include "kit/async/debouncer.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/database/user.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillane {

// The profile tab's state: the signed-in person's record with the local name edits, the name
// fields' validity, and the deletion box. No widgets.
//
// Name edits are saved 2 s after the last valid keystroke in either field, through one debouncer
// the engine shares between every profile of its windows; each save reads the other name as it
// stands when it fires, so both reach the server in one change. A save that fires while either
// field's latest edit is empty does nothing, so a cleared name is never sent behind the field's
// "Please enter a name". A save still runs when the page has closed.
class ProfileViewModel {
public:
    struct Services {
        std::function<kit::Stream<std::optional<User>>()> watchUser;
        std::function<QCoro::Task<>(QString firstName, QString lastName)> changeProfile;
        std::function<QCoro::Task<>()> deleteAccount;
        std::shared_ptr<kit::Debouncer> namesDebouncer;  // the engine's, 2 s
        // Picks an image and uploads it as the account's photo, telling each failure.
        std::function<QCoro::Task<>(std::function<void(AttachmentUploadFailure)> onFailed)> changeAvatar;
        // Shows a failed photo change (the page's snackbar).
        std::function<void(AttachmentUploadFailure)> showUploadFailure;
    };
    explicit ProfileViewModel(Services services);
    ~ProfileViewModel();

    // Subscribes to the account's user (absent values skipped), replacing an earlier
    // subscription; `onChanged` is told after each change of what the view shows.
    void initialize(std::function<void()> onChanged);
    void dispose();
    // Another party told of every change (the profile view, the deletion dialog) until the
    // subscription goes.
    kit::Subscription addListener(std::function<void()> listener);

    const std::optional<User>& user() const { return state_->user; }
    bool isFirstNameInvalid() const { return state_->firstInvalid; }
    bool isLastNameInvalid() const { return state_->lastInvalid; }
    bool allowAccountDeletion() const { return allowDeletion_; }
    bool isUploadingAvatar() const { return uploadingAvatar_; }

    void modifyFirstName(const QString& text);
    void modifyLastName(const QString& text);
    // Lets the person pick a photo and uploads it; uploading shows from the start until the pick
    // and upload have ended, whatever the outcome; failures are shown, a cancelled pick is not.
    // The new photo shows once the account's record carries it.
    QCoro::Task<> changeAvatar();
    // An absent value is ignored.
    void setAllowAccountDeletion(std::optional<bool> allow);
    // Starts the deletion without waiting for it; its failure goes to the error hook.
    void deleteUserAccount();

    // The debouncer of one engine's profile names.
    static std::shared_ptr<kit::Debouncer> makeNamesDebouncer();

private:
    struct State {
        std::optional<User> user;
        bool firstInvalid = false;
        bool lastInvalid = false;
    };
    void modifyName(bool first, const QString& text);
    void notify();

    Services services_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::function<void()> onChanged_;
    std::shared_ptr<std::map<int, std::function<void()>>> listeners_ = std::make_shared<std::map<int, std::function<void()>>>();
    int nextListener_ = 0;
    kit::Subscription subscription_;
    bool allowDeletion_ = false;
    bool uploadingAvatar_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
