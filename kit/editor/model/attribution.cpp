/*
 * Gives the attribution classes their value equality, hashes and debug strings. Each equals checks
 * the exact dynamic class before the stored value, and each hash is built from that same value, so
 * equal attributions hash alike.
 */
#include "kit/editor/model/attribution.h"

#include <QHash>

#include <typeinfo>

namespace kit::editor {

QString Attribution::describe() const { return id(); }

bool sameAttribution(const AttributionPtr& a, const AttributionPtr& b) {
    // Also covers two nulls, which count as equal; one null against an attribution does not.
    if (a == b) return true;
    if (!a || !b) return false;
    return a->equals(*b);
}

bool NamedAttribution::equals(const Attribution& other) const {
    // The typeid test must come first: it makes the static_cast valid and keeps a subclass from
    // equalling its base.
    return typeid(other) == typeid(*this) && static_cast<const NamedAttribution&>(other).id_ == id_;
}

std::size_t NamedAttribution::hash() const { return qHash(id_); }

QString NamedAttribution::describe() const { return QStringLiteral("NamedAttribution(%1)").arg(id_); }

AttributionPtr named(const QString& id) { return std::make_shared<NamedAttribution>(id); }

std::optional<QUrl> LinkAttribution::parsedUrl() const {
    QUrl url(url_, QUrl::StrictMode);
    // The raw string is tested for emptiness as well, so an empty link yields none.
    if (!url.isValid() || url_.isEmpty()) return std::nullopt;
    return url;
}

bool LinkAttribution::equals(const Attribution& other) const {
    return typeid(other) == typeid(*this) && static_cast<const LinkAttribution&>(other).url_ == url_;
}

std::size_t LinkAttribution::hash() const { return qHash(url_) ^ 0x4c494e4bu; }

QString LinkAttribution::describe() const { return QStringLiteral("LinkAttribution(%1)").arg(url_); }

bool ArgbAttribution::equals(const Attribution& other) const {
    return typeid(other) == typeid(*this) && static_cast<const ArgbAttribution&>(other).argb_ == argb_;
}

// Mixing in the id separates a text colour from a background colour of the same value.
std::size_t ArgbAttribution::hash() const { return qHash(argb_) ^ qHash(id()); }

QString ArgbAttribution::describe() const {
    // Pads to eight hex digits, so 0xff gives "color(#000000ff)" for a text colour.
    return QStringLiteral("%1(#%2)").arg(id()).arg(argb_, 8, 16, QLatin1Char('0'));
}

bool FontSizeAttribution::equals(const Attribution& other) const {
    return typeid(other) == typeid(*this) && static_cast<const FontSizeAttribution&>(other).size_ == size_;
}

std::size_t FontSizeAttribution::hash() const { return qHash(size_) ^ 0x66737au; }

QString FontSizeAttribution::describe() const { return QStringLiteral("FontSizeAttribution(%1)").arg(size_); }

}  // namespace kit::editor
