#include "ui/quillane/ui/common/context_menu/app_menu.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPainter>
#include <QWidget>

#include <utility>

namespace quillane {

std::optional<zyn::QuillaneIconData> appIconForSystemImage(const QString& name) {
    namespace icons = zyn::QuillaneIcons;
    static const std::pair<const char*, const zyn::QuillaneIconData*> table[] = {
        {"trash", &icons::delete_},
        {"link", &icons::link},
        {"arrow.right", &icons::arrow_right},
        {"remove", &icons::dismiss},
        {"square.and.pencil", &icons::pencil},
        {"plus", &icons::add},
        {"tag", &icons::label},
        {"calendar", &icons::calendar},
        {"person", &icons::person},
        {"arrow.turn.up.left", &icons::leave},
        {"star.slash", &icons::star},
        {"arrow.counterclockwise", &icons::arrow_counterclockwise},
        {"arrow.down.to.line", &icons::download},
        {"bell", &icons::notification},
    };
    for (const auto& [system, icon] : table)
        if (name == QLatin1String(system)) return *icon;
    return std::nullopt;
}

std::optional<zyn::MenuActivator> menuActivatorFromText(const QString& shortcut) {
    QStringList parts = shortcut.split(QLatin1Char('+'));
    // "Ctrl++" ends in the plus key itself.
    if (shortcut.endsWith(QLatin1String("++"))) {
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    if (shortcut.isEmpty() || parts.last().isEmpty()) return std::nullopt;
    zyn::MenuActivator activator;
    activator.trigger = parts.takeLast();
    for (const QString& modifier : parts) {
        if (modifier == QLatin1String("Ctrl")) activator.meta = true;
        else if (modifier == QLatin1String("Meta")) activator.control = true;
        else if (modifier == QLatin1String("Alt")) activator.alt = true;
        else if (modifier == QLatin1String("Shift")) activator.shift = true;
        else return std::nullopt;
    }
    return activator;
}

zyn::MenuImage appMenuImage(const zyn::QuillaneIconData& icon) { return zyn::MenuImage::file(icon.fileFor(16)); }

zyn::desktop_menu::Look appMenuLook(const QWidget* context) {
    zyn::desktop_menu::Look look;
    look.dark = context && zyn::QuillaneTheme::of(context).isDark();
    look.paintImage = [](QPainter& painter, const QRectF& box, const zyn::MenuImage& image, const QColor& colour) {
        QString file;
        switch (image.kind) {
        case zyn::MenuImage::Kind::file:
            file = image.name;
            break;
        case zyn::MenuImage::Kind::system:
            if (const auto icon = appIconForSystemImage(image.name)) file = icon->fileFor(box.width());
            break;
        case zyn::MenuImage::Kind::icon: {
            QFont font(QStringLiteral("MaterialIcons"));
            font.setPixelSize(int(box.width()));
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&image.codePoint, 1));
            return;
        }
        }
        if (file.isEmpty()) return;
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawImage(box, zyn::quillaneIconImage(file, box.size().toSize(), colour, ratio));
    };
    return look;
}

QPointer<zyn::desktop_menu::DrawnMenu> openAppContextMenu(QWidget* context, std::shared_ptr<const zyn::Menu> menu, QPoint globalPosition,
                                                          std::function<void()> onClosed) {
    if (!context || !menu) return nullptr;
    zyn::desktop_menu::DrawnMenu::OnClose close = [onClosed = std::move(onClosed)](zyn::MenuResult) {
        if (onClosed) onClosed();
    };
    return zyn::desktop_menu::DrawnMenu::show(context, std::move(menu), QPointF(globalPosition), std::move(close), nullptr,
                                              appMenuLook(context));
}

}  // namespace quillane
