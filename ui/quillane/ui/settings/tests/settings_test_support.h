#pragma once
// What the settings tests share: a profile model over recording services, the person it shows,
// and the modal dialog open in a window.

#include "kit/async/behavior_subject.h"
#include "ui/quillane/ui/settings/profile_view_model.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace zyn {
class ModalDialog;
}

namespace quillane::testing {

using Names = std::pair<QString, QString>;

// The record a profile model receives, and what it sent.
struct RecordingProfile {
    kit::BehaviorSubject<std::optional<User>> user;
    std::vector<Names> saved;
    int deleted = 0;
    std::shared_ptr<kit::Debouncer> debouncer = ProfileViewModel::makeNamesDebouncer();

    ProfileViewModel::Services services() {
        ProfileViewModel::Services s;
        s.watchUser = [this] { return user.stream(); };
        s.changeProfile = [this](QString first, QString last) -> QCoro::Task<> {
            saved.emplace_back(first, last);
            co_return;
        };
        s.deleteAccount = [this]() -> QCoro::Task<> {
            ++deleted;
            co_return;
        };
        s.namesDebouncer = debouncer;
        return s;
    }
};

inline User alice() {
    User u;
    u.id = "u1";
    u.email = "alice@example.com";
    u.firstName = "Alice";
    u.lastName = "Liddell";
    return u;
}

// The modal dialog open in `window`, none while only a closing one (no longer taking the mouse) is left.
zyn::ModalDialog* openModalDialog(QWidget& window);

}  // namespace quillane::testing
