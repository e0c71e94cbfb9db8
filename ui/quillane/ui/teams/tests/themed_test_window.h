#pragma once

// The team views' test window: the app's theme (dark with QUILLANE_TEST_DARK=1) and its
// background; `shot` saves a grab as <folder>/<name>-light|dark.png when QUILLANE_TEST_SHOTS
// names a folder.

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace quillane::testing {

inline bool testsDark() { return qEnvironmentVariable("QUILLANE_TEST_DARK") == u"1"; }

inline void themeTestWindow(QWidget& window, QSize size) {
    window.resize(size);
    const bool dark = testsDark();
    const auto theme = zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, dark ? zyn::Brightness::dark : zyn::Brightness::light);
    zyn::QuillaneTheme::provide(&window, theme);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, theme.colorScheme().background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

inline void shot(QWidget& window, const QString& name) {
    if (const QString folder = qEnvironmentVariable("QUILLANE_TEST_SHOTS"); !folder.isEmpty())
        window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, testsDark() ? QStringLiteral("dark") : QStringLiteral("light")));
}

}  // namespace quillane::testing
