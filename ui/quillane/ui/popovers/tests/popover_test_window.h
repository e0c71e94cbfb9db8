#pragma once

// The window the popover tests open their popovers from: themed (light, or dark when
// QUILLANE_GRAB_DARK=1), its content fencing popovers, an opener button at the top left.
// Grabs for looking at go to QUILLANE_GRAB_DIR when it is set.

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace quillane::testing {

class PopoverTestWindow {
public:
    explicit PopoverTestWindow(QSize size) {
        window.resize(size);
        zyn::QuillaneTheme::provide(&window, dark() ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark)
                                                    : zyn::QuillaneThemeData());
        auto* content = new QWidget(&window);
        content->setGeometry(QRect(QPoint(0, 0), size));
        zyn::PopoverFocusBlocker(content);
        opener = new QPushButton(QStringLiteral("open"), content);
        opener->setGeometry(20, 20, 80, 30);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The shown popover body of type P, if any.
    template <class P>
    P* visible() const {
        for (P* p : window.findChildren<P*>())
            if (p->isVisible()) return p;
        return nullptr;
    }

    // Past the popover's fade, the posted rebuilds and the deferred deletions.
    static void settle(kit::FakeClock& clock) {
        clock.advance(std::chrono::milliseconds(300));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The search field's line edit of a list popover.
    static QLineEdit* searchOf(const zyn::SelectionPopover& selection) { return selection.searchField()->findChild<QLineEdit*>(); }

    void grab(const QString& name, const QRect& area) {
        const QByteArray dir = qgetenv("QUILLANE_GRAB_DIR");
        if (dir.isEmpty()) return;
        QCoreApplication::sendPostedEvents();
        QDir().mkpath(QString::fromUtf8(dir));
        const QString theme = dark() ? QStringLiteral("-dark") : QStringLiteral("-light");
        window.grab(area).save(QString::fromUtf8(dir) + "/" + name + theme + ".png");
    }

    QWidget window;
    QPushButton* opener = nullptr;

private:
    static bool dark() { return qgetenv("QUILLANE_GRAB_DARK") == "1"; }
};

}  // namespace quillane::testing
