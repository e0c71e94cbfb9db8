#pragma once

#include "kit/widgets/animated_value.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/design_system/components/images/cached_image.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

// The avatar's shape; the circle is the only one.
struct CircleUserAvatarShape {
    friend bool operator==(const CircleUserAvatarShape&, const CircleUserAvatarShape&) = default;
    QString toString() const { return QStringLiteral("CircleUserAvatarShape{}"); }
};

// A user as a round picture: the photo when there is one (the placeholder, else the default
// profile picture, while it loads; the default picture on error), else the initials on the
// user's colour, else (no name either) the default profile picture. Its opacity animates over
// 175 ms when it changes.
class UserAvatar final : public QWidget {
    Q_OBJECT
public:
    enum class Content { photo, initials, defaultPicture };

    struct Props {
        UserStub user;
        std::optional<double> size;
        CircleUserAvatarShape shape;
        double opacity = 1;
        RemoteImage::WidgetFactory placeholder;
        friend bool operator==(const Props& a, const Props& b) {
            return a.user == b.user && a.size == b.size && a.opacity == b.opacity;
        }
    };

    explicit UserAvatar(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return props_; }

    Content content() const { return content_; }
    QWidget* contentWidget() const { return content_widget_; }
    double shownOpacity() const { return opacity_.value(); }

    QSize sizeHint() const override;

    // Which picture a user gets.
    static Content contentFor(const UserStub& user);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyOpacity();

    Props props_;
    Content content_ = Content::defaultPicture;
    QPointer<QWidget> content_widget_;
    kit::AnimatedValue<double> opacity_;
};

}  // namespace quillane
