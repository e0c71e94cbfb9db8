/*
 * Lays out a fixed row of overlapping avatars and, when collaborators are left over, a counter
 * label after them. Everything happens once in the constructor: it splits the list into shown and
 * hidden, places and stacks the avatars, then fixes the widget's size, so a changed list needs a
 * new indicator.
 */
#include "ui/quillane/ui/document/sharing/view/document_sharing_indicator.h"

#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QLabel>

#include <algorithm>

namespace quillane {

DocumentSharingIndicator::DocumentSharingIndicator(const std::vector<DocumentCollaborator>& collaborators, int maxVisible,
                                                   double avatarSize, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("documentSharingIndicator"));
    // Clicks and hover pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    shown_ = std::min<int>(maxVisible, int(collaborators.size()));
    hidden_ = int(collaborators.size()) - shown_;
    const double slot = avatarSize + 2;
    // With avatarSize 20 and three shown, slot is 22 and the width (3 + 1) * 22 / 2 = 44: the
    // faces start at 1, 12 and 23, and the last ends at 43.
    const int groupWidth = int((shown_ + 1) * slot / 2);
    // Kept in order so that the stacking can be reversed below; siblings made later would
    // otherwise lie on top.
    std::vector<QWidget*> avatars;
    for (int i = 0; i < shown_; ++i) {
        UserAvatar::Props props;
        props.user = collaborators[size_t(i)].userStub;
        props.size = avatarSize;
        props.opacity = collaborators[size_t(i)].isPresent ? 1.0 : 0.4;
        auto* avatar = new UserAvatar(std::move(props), this);
        avatar->setObjectName(collaborators[size_t(i)].isPresent ? QStringLiteral("presentAvatar") : QStringLiteral("absentAvatar"));
        avatar->setGeometry(int(i * slot / 2 + 1), 1, int(avatarSize), int(avatarSize));
        avatars.push_back(avatar);
    }
    // Each face overlaps the one after it: the first stays on top.
    for (auto it = avatars.rbegin(); it != avatars.rend(); ++it) (*it)->raise();
    int width = groupWidth;
    const int height = int(slot);
    if (hidden_ > 0) {
        const auto theme = zyn::QuillaneTheme::of(parent ? parent : this);
        auto* more = styledLabel(QStringLiteral("+") + QString::number(hidden_), theme.textTheme().metadataSingle, theme.colorScheme().textPrimary, this);
        more->setObjectName(QStringLiteral("sharingIndicatorMore"));
        more->setContentsMargins(2, 1, 2, 0);
        more->adjustSize();
        more->move(groupWidth, (height - more->height()) / 2);
        width += more->width();
    }
    size_ = QSize(width, height);
    setFixedSize(size_);
}

QSize DocumentSharingIndicator::sizeHint() const {
    return size_;
}

}  // namespace quillane
