#pragma once

#include "ui/quillane/design_system/components/avatar/user_stub.h"

#include <QWidget>

#include <functional>

namespace zyn {
class Tactile;
}

namespace quillane {

class UserAvatar;

// The profile's photo, 56 across and round: a press shrinks it to 0.92, a click asks for a new
// photo. While hovered or pressed a filled circle with a pencil covers it; else, while a photo is
// uploading, a filled circle alone. While the photo loads, a turning arc in the accent colour
// stands in its place.
class ProfilePicture final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        UserStub user;
        bool isUploading = false;
        std::function<void()> onTap;
    };
    explicit ProfilePicture(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return props_; }

    UserAvatar* avatar() const { return avatar_; }
    // What covers the photo now: none, the filled circle, or the circle with the pencil.
    enum class Cover { none, circle, pencil };
    Cover cover() const;
    double shownScale() const;
    QSize sizeHint() const override { return {56, 56}; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Face;
    Props props_;
    zyn::Tactile* tactile_ = nullptr;
    Face* face_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    QWidget* overlay_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace quillane
