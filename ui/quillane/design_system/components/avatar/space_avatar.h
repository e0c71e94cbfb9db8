#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

class UserAvatar;

// The avatar of a document space: the team's picture when the lookup gives one (a photo
// avatar of that URL), else a circle on `fill` with the `person` icon for "personal_space" and
// `group` otherwise, at 16 in textSecondary. The lookup stands for the document space view
// model's team-avatar query until that view model exists.
class SpaceAvatar final : public QWidget {
    Q_OBJECT
public:
    using TeamAvatarUrl = std::function<std::optional<QString>(const QString& spaceId)>;
    SpaceAvatar(QString spaceId, double diameter, TeamAvatarUrl teamAvatarUrl, QWidget* parent = nullptr);
    UserAvatar* photo() const { return photo_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString spaceId_;
    double diameter_;
    UserAvatar* photo_ = nullptr;
};

// The sidebar's settings button around its content (orbiting avatars): the content scales to
// 0.95 while pressed, over 50 ms.
class OrbitingAvatarsButton final : public QWidget {
    Q_OBJECT
public:
    OrbitingAvatarsButton(QWidget* content, std::function<void()> onPressed, QWidget* parent = nullptr);
    double shownScale() const { return scale_.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    kit::ButtonInteraction* interaction_;
    kit::AnimatedValue<double> scale_;
};

}  // namespace quillane
