#pragma once

#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zyn {

// The platform's light or dark preference, from the desktop portal's "color-scheme" setting
// ("org.freedesktop.appearance"): 1 is dark, anything else, or no portal, light. Reads it with
// ReadOne, else the older Read, and follows SettingChanged.
class PlatformBrightness final : public QObject {
    Q_OBJECT
public:
    explicit PlatformBrightness(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    Brightness brightness() const { return brightness_; }
    // True once the first answer (or the lack of a portal) is known.
    bool isResolved() const { return resolved_; }

    static Brightness fromColorScheme(const QVariant& value);

signals:
    void brightnessChanged(zyn::Brightness brightness);
    void resolved();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void apply(Brightness brightness);

    QDBusConnection bus_;
    Brightness brightness_ = Brightness::light;
    bool resolved_ = false;
};

// Keeps a window's theme scope on the theme of its appearance setting and the platform's
// brightness.
class WindowTheme final : public QObject {
    Q_OBJECT
public:
    WindowTheme(QWidget* root, PlatformBrightness* platform, std::optional<InterfaceTheme> setting);
    void setSetting(std::optional<InterfaceTheme> setting);

private:
    void apply();

    QPointer<QWidget> root_;
    QPointer<PlatformBrightness> platform_;
    std::optional<InterfaceTheme> setting_;
};

}  // namespace zyn
