#pragma once

#include <QString>

#include <optional>

namespace quillane {

// What the avatar and the message bubble read of a user (the feature screens' user type holds
// more; this is the part the design system needs).
struct UserStub {
    std::optional<QString> userId;
    std::optional<QString> displayName;
    std::optional<QString> photoUrl;
    friend bool operator==(const UserStub&, const UserStub&) = default;
};

}  // namespace quillane
