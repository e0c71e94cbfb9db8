#pragma once

// The faces of a list's collaborators in a row: the first `maxVisible` as round avatars, each
// half a slot after the one before (a slot is the avatar and 2), the present ones opaque and the
// others at 40 %, then "+N" for those not shown.

#include "ui/quillane/design_system/components/avatar/user_stub.h"

#include <QWidget>

#include <vector>

namespace quillane {

struct DocumentCollaborator;

class DocumentSharingIndicator final : public QWidget {
public:
    DocumentSharingIndicator(const std::vector<DocumentCollaborator>& collaborators, int maxVisible, double avatarSize,
                             QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int shownAvatars() const { return shown_; }
    int hiddenCount() const { return hidden_; }

private:
    int shown_ = 0, hidden_ = 0;
    QSize size_;
};

}  // namespace quillane
