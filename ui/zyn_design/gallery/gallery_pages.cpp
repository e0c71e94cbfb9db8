#include "ui/zyn_design/gallery/gallery_pages.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <functional>
#include <map>

namespace zyn::gallery {

namespace {

// A page's background: the theme's window canvas.
class Page final : public QWidget {
public:
    explicit Page(bool dark) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

QWidget* iconsPage(bool dark) {
    auto* page = new Page(dark);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    int i = 0;
    for (const auto& [name, icon] : QuillaneIcons::all()) {
        auto* widget = new QuillaneIcon({*icon, 20.0, std::nullopt, false, BoxFit::contain}, page);
        widget->setFixedSize(24, 24);
        widget->setToolTip(name);
        grid->addWidget(widget, i / 16, i % 16);
        ++i;
    }
    return page;
}

const std::map<QString, std::function<QWidget*(bool)>>& pages() {
    static const std::map<QString, std::function<QWidget*(bool)>> table = {
        {QStringLiteral("icons"), iconsPage},
    };
    return table;
}

}  // namespace

QStringList pageNames() {
    QStringList names;
    for (const auto& [name, build] : pages()) names.append(name);
    return names;
}

QWidget* buildPage(const QString& name, bool dark) {
    auto it = pages().find(name);
    return it == pages().end() ? nullptr : it->second(dark);
}

QWidget* buildSideBySide(const QString& name) {
    QWidget* light = buildPage(name, false);
    if (!light) return nullptr;
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(light);
    row->addWidget(buildPage(name, true));
    return both;
}

}  // namespace zyn::gallery
