#pragma once

// The staff's panels for trying the desktop's notifications and privacy permissions by hand:
// shown in the features tab for staff, the notification panel also in a window of its own.

#include "ui/quillane/ui/dev/notifications_test_center_model.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

#include <QLabel>

namespace kit {
class ButtonInteraction;
template <class T>
class AnimatedValue;
}  // namespace kit

namespace quillane {

// A round send button: an arrow up of 24 in an accent circle, 6 around it, at 80 % opacity that
// turns to 100 % while hovered, focused or pressed (over 50 ms).
class SendButton final : public QWidget {
    Q_OBJECT
public:
    SendButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    ~SendButton() override;
    double shownOpacity() const;
    // Where the opacity is going (0.8, or 1 while hovered, focused or pressed).
    double targetOpacity() const;
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::ButtonInteraction* interaction_;
    std::unique_ptr<kit::AnimatedValue<double>> opacity_;
};

// "Notifications" with a row per option of the model: its label and a send button. What a
// button starts is not waited for; a failure goes to `report` and the panel shows nothing.
class NotificationsTestCenter final : public QWidget {
    Q_OBJECT
public:
    NotificationsTestCenter(std::shared_ptr<NotificationsTestCenterModel> model, std::function<void(std::exception_ptr)> report,
                            QWidget* parent = nullptr);

private:
    std::shared_ptr<NotificationsTestCenterModel> model_;
};

// One privacy permission: "<label>: " and the last status heard ("Unknown" until a control
// answered), a refresh button reading the status, "Request" asking for it and "Settings"
// opening the system's page for it. A control that fails leaves the status as it was.
struct PermissionRowServices {
    QString label;  // "System audio", "Microphone"
    std::function<QCoro::Task<QString>()> status;
    std::function<QCoro::Task<QString>()> request;
    std::function<QCoro::Task<>()> openSettings;
};

class PermissionRow final : public QWidget {
    Q_OBJECT
public:
    explicit PermissionRow(PermissionRowServices services, QWidget* parent = nullptr);
    ~PermissionRow() override;
    // "System audio: Unknown"
    QString text() const;

private:
    void take(QCoro::Task<QString> asking);

    PermissionRowServices services_;
    QLabel* label_;
    QString shown_ = QStringLiteral("Unknown");
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Permissions": the system-audio row, then the microphone row (which scrolls sideways when
// the panel is too narrow for it).
class PermissionsTestCenter final : public QWidget {
    Q_OBJECT
public:
    PermissionsTestCenter(PermissionRowServices systemAudio, PermissionRowServices microphone, QWidget* parent = nullptr);
};

}  // namespace quillane
