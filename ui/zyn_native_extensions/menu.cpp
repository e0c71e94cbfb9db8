/*
 * Turns a tree of menu elements into the nested values sent to the native side, and draws
 * icon-font glyphs as pictures for it. Serialising starts at a menu and recurses through its
 * children with the same options, so the whole tree shares one pair of icon themes and one pixel
 * ratio. The "uniqueId" written for menus and actions is the id that the search through the tree
 * matches later, which leads a native event back to its element.
 */
#include "ui/zyn_native_extensions/menu.h"

#include "ui/zyn_native_extensions/channel_values.h"
#include "ui/zyn_native_extensions/image_data.h"

#include "kit/engine/engine_instance.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

MenuIds& MenuIds::of(kit::EngineInstance& engine) {
    return engine.object<MenuIds>([] { return new MenuIds(); });
}

QImage MenuImage::asImage(const IconTheme& theme, double devicePixelRatio) const {
    const double size = theme.size.value();
    // Only the pixel side is scaled; painting stays in logical units. A size of 16 at ratio 1.5
    // gives 24 pixels, and the painter still sees a square of 16.
    const int side = int(std::lround(size * devicePixelRatio));
    QImage image(side, side, QImage::Format_RGBA8888);
    // A new QImage has uninitialised pixels, so it must be cleared before the glyph goes on top.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    QFont font(QStringLiteral("MaterialIcons"));
    font.setPixelSize(int(std::lround(size)));
    if (theme.weight) font.setWeight(QFont::Weight(int(*theme.weight)));
    painter.setFont(font);
    painter.setPen(theme.color);
    // A code point above 0xFFFF becomes two UTF-16 units here, so the glyph is handled as a string
    // throughout.
    const QString glyph = QString::fromUcs4(&codePoint, 1);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(glyph);
    const double height = metrics.height();
    // drawText takes the baseline, not the top, hence the added ascent: with size 16, height 16
    // and ascent 14 the baseline lies at 8 - 8 + 14 = 14.
    painter.drawText(QPointF(size / 2 - width / 2, size / 2 - height / 2 + metrics.ascent()), glyph);
    return image;
}

Value MenuElement::serializeImage(const MenuSerializationOptions& options, bool destructive) const {
    if (!image_) return Value();
    if (image_->kind == MenuImage::Kind::system) return ValueMap{{"type", "system"}, {"name", text(image_->name)}};
    if (image_->kind == MenuImage::Kind::file) return Value();
    const IconTheme& theme = destructive ? options.destructiveIconTheme : options.iconTheme;
    // asImage reads the size with value(), which throws when it is empty; a theme without a size
    // therefore gives no picture.
    if (!theme.size) return Value();
    return ValueMap{{"type", "image"}, {"data", ImageData::fromImage(image_->asImage(theme, options.devicePixelRatio), options.devicePixelRatio).toValue()}};
}

namespace {
Value optionalText(const std::optional<QString>& s) { return s ? text(*s) : Value(); }
}  // namespace

// Depth first, the menu itself before its children. The result points into the tree and is valid
// only as long as the tree lives.
const MenuElement* Menu::find(std::int64_t id) const {
    if (id == uniqueId()) return this;
    for (const auto& child : children_)
        if (const MenuElement* hit = child->find(id)) return hit;
    return nullptr;
}

Value Menu::serialize(const MenuSerializationOptions& options) const {
    Value::List children;
    for (const auto& child : children_) children.push_back(child->serialize(options));
    return ValueMap{{"type", "menu"},
                    {"content", ValueMap{{"uniqueId", uniqueId()},
                                         {"title", optionalText(title())},
                                         {"subtitle", Value()},
                                         {"image", serializeImage(options, false)},
                                         {"children", Value(std::move(children))}}}};
}

Value MenuAction::serialize(const MenuSerializationOptions& options) const {
    Value activator;
    // Without a shortcut the key is still sent, with a null value.
    if (activator_)
        activator = ValueMap{{"trigger", text(activator_->trigger)},
                             {"alt", activator_->alt},
                             {"meta", activator_->meta},
                             {"shift", activator_->shift},
                             {"control", activator_->control}};
    return ValueMap{{"type", "action"},
                    {"content", ValueMap{{"uniqueId", uniqueId()},
                                         {"title", optionalText(title())},
                                         {"subtitle", Value()},
                                         {"image", serializeImage(options, attributes_.destructive)},
                                         {"attributes", ValueMap{{"disabled", attributes_.disabled}, {"destructive", attributes_.destructive}}},
                                         {"state", "none"},
                                         {"activator", activator}}}};
}

Value MenuSeparator::serialize(const MenuSerializationOptions&) const {
    return ValueMap{{"type", "separator"}, {"content", ValueMap{{"title", optionalText(title())}}}};
}

}  // namespace zyn
