#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <memory>
#include <optional>

namespace kit::editor {

// A mark carried by a range of attributed text (bold, a link, a tag being typed) or used as a
// node's block type. Attributions are immutable and shared; two spans of attributions that can
// merge join into one when they touch or overlap.
class Attribution {
public:
    virtual ~Attribution() = default;

    // Spans of one id never hold two attributions that cannot merge over the same character.
    virtual QString id() const = 0;
    // Value equality; implementations compare their exact class first.
    virtual bool equals(const Attribution& other) const = 0;
    virtual std::size_t hash() const = 0;
    // Whether a span of `other` touching or overlapping a span of this one becomes one span.
    virtual bool canMergeWith(const Attribution& other) const { return equals(other); }
    virtual QString describe() const;

    friend bool operator==(const Attribution& a, const Attribution& b) { return a.equals(b); }
};

using AttributionPtr = std::shared_ptr<const Attribution>;

// Null-safe equality of two shared attributions.
bool sameAttribution(const AttributionPtr& a, const AttributionPtr& b);

// An attribution that is nothing but its id: "bold", "italics", "header1", "spelling-error".
class NamedAttribution : public Attribution {
public:
    explicit NamedAttribution(QString id) : id_(std::move(id)) {}
    QString id() const override { return id_; }
    bool equals(const Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    QString id_;
};

AttributionPtr named(const QString& id);

// Ids of the named attributions the toolkit and the application use.
namespace AttributionIds {
inline const QString bold = QStringLiteral("bold");
inline const QString italics = QStringLiteral("italics");
inline const QString underline = QStringLiteral("underline");
inline const QString strikethrough = QStringLiteral("strikethrough");
inline const QString code = QStringLiteral("code");
inline const QString paragraph = QStringLiteral("paragraph");
inline const QString header1 = QStringLiteral("header1");
inline const QString header2 = QStringLiteral("header2");
inline const QString header3 = QStringLiteral("header3");
inline const QString blockquote = QStringLiteral("blockquote");
inline const QString task = QStringLiteral("task");
inline const QString spellingError = QStringLiteral("spelling-error");
}  // namespace AttributionIds

// A hyperlink. Two links merge only when their URLs are equal; a different link over the same
// characters replaces the old one there.
class LinkAttribution : public Attribution {
public:
    explicit LinkAttribution(QString url) : url_(std::move(url)) {}
    static constexpr const char* kId = "link";
    QString id() const override { return QString::fromLatin1(kId); }
    const QString& url() const { return url_; }
    // The URL parsed strictly; none when it does not parse.
    std::optional<QUrl> parsedUrl() const;
    bool equals(const Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    QString url_;
};

// The common part of the colour attributions: a colour as 0xAARRGGBB, equal within one class.
class ArgbAttribution : public Attribution {
public:
    quint32 argb() const { return argb_; }
    bool equals(const Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

protected:
    explicit ArgbAttribution(quint32 argb) : argb_(argb) {}

private:
    quint32 argb_;
};

// Text colour.
class ColorAttribution : public ArgbAttribution {
public:
    explicit ColorAttribution(quint32 argb) : ArgbAttribution(argb) {}
    static constexpr const char* kId = "color";
    QString id() const override { return QString::fromLatin1(kId); }
};

// Background (highlight) colour.
class BackgroundColorAttribution : public ArgbAttribution {
public:
    explicit BackgroundColorAttribution(quint32 argb) : ArgbAttribution(argb) {}
    static constexpr const char* kId = "backgroundColor";
    QString id() const override { return QString::fromLatin1(kId); }
};

// Font size in points.
class FontSizeAttribution : public Attribution {
public:
    explicit FontSizeAttribution(double size) : size_(size) {}
    static constexpr const char* kId = "fontSize";
    QString id() const override { return QString::fromLatin1(kId); }
    double size() const { return size_; }
    bool equals(const Attribution& other) const override;
    std::size_t hash() const override;
    QString describe() const override;

private:
    double size_;
};

}  // namespace kit::editor
