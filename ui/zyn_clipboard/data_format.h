#pragma once

#include "ui/zyn_native_extensions/data_provider.h"

#include "kit/codec/value.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace zyn {

// Which of a format's per-platform entries apply. This desktop takes the platform-neutral
// entries (value formats their fallback codec, file formats their MIME types, else their
// fallback list); the macOS entries stay reachable for the formats' own cases.
enum class FormatPlatform { macos, freedesktop };
inline constexpr FormatPlatform kRunningPlatform = FormatPlatform::freedesktop;

// Asks an item for the raw value it offers under a platform format identifier.
using PlatformDataProvider = std::function<QCoro::Task<panecraft::Value>(const QString& format)>;

// The representations one value encodes into, in order.
struct EncodedData {
    std::vector<DataRepresentationSimple> representations;
    bool operator==(const EncodedData&) const = default;
};

// A URI with an optional name (a link's title).
struct NamedUri {
    QUrl uri;
    std::optional<QString> name;
    bool operator==(const NamedUri&) const = default;
};

// What a value or file format is: the platform identifiers its values travel under.
class DataFormat {
public:
    virtual ~DataFormat() = default;
    // In preference order.
    virtual std::vector<QString> decodingFormats(FormatPlatform platform = kRunningPlatform) const = 0;
    bool canDecode(const QString& platformFormat, FormatPlatform platform = kRunningPlatform) const;
    virtual QString toString(FormatPlatform platform = kRunningPlatform) const = 0;
};

// The conversions of one platform for values of type T.
template <class T>
struct SimplePlatformCodec {
    using Decoder = std::function<QCoro::Task<std::optional<T>>(PlatformDataProvider provider, QString format)>;
    using Encoder = std::function<panecraft::Value(const T& value, const QString& format)>;

    Decoder decoder;
    Encoder encoder;
    std::optional<std::vector<QString>> formats;
    std::optional<std::vector<QString>> decodingFormatList;
    std::optional<std::vector<QString>> encodingFormatList;

    std::vector<QString> decodingFormats() const {
        return decodingFormatList ? *decodingFormatList : formats ? *formats : std::vector<QString>{};
    }
    std::vector<QString> encodingFormats() const {
        return encodingFormatList ? *encodingFormatList : formats ? *formats : std::vector<QString>{};
    }
};

// Decoding without a decoder: the item's value itself when it already is a T.
std::optional<QString> valueAsType(const panecraft::Value& value, const QString*);
template <class T>
std::optional<T> valueAsType(const panecraft::Value&, const T*) {
    return std::nullopt;
}

template <class T>
class SimpleValueFormat final : public DataFormat {
public:
    SimpleValueFormat(QString typeName, SimplePlatformCodec<T> fallback, std::optional<SimplePlatformCodec<T>> macos = std::nullopt)
        : typeName_(std::move(typeName)), fallback_(std::move(fallback)), macos_(std::move(macos)) {}

    const SimplePlatformCodec<T>& codec(FormatPlatform platform = kRunningPlatform) const {
        return platform == FormatPlatform::macos && macos_ ? *macos_ : fallback_;
    }
    std::vector<QString> decodingFormats(FormatPlatform platform = kRunningPlatform) const override {
        return codec(platform).decodingFormats();
    }
    QString toString(FormatPlatform platform = kRunningPlatform) const override {
        const auto formats = decodingFormats(platform);
        return typeName_ + QStringLiteral(" (") + (formats.empty() ? QString() : formats.front()) + QStringLiteral(")");
    }

    // The value's representations, one per encoding format in order.
    EncodedData operator()(const T& value, FormatPlatform platform = kRunningPlatform) const {
        const auto& c = codec(platform);
        EncodedData out;
        for (const QString& format : c.encodingFormats())
            out.representations.push_back({format, c.encoder ? c.encoder(value, format) : encodeSelf(value)});
        return out;
    }

    // Decodes an item's data offered under `format` (the reader chose it).
    QCoro::Task<std::optional<T>> decode(QString format, PlatformDataProvider provider, FormatPlatform platform = kRunningPlatform) const {
        const auto& c = codec(platform);
        if (c.decoder) return c.decoder(std::move(provider), std::move(format));
        return decodeSelf(std::move(provider), std::move(format));
    }

private:
    static panecraft::Value encodeSelf(const T& value) {
        // One text sharing the UTF-8 bytes (QString::toUtf8 writes valid UTF-8, a lone surrogate
        // as '?'): representations and providers then share a large clipboard text, not copy it.
        if constexpr (std::is_same_v<T, QString>) return panecraft::Value::shared_text_unchecked(panecraft::SharedBytes::of(value.toUtf8()));
        else return panecraft::Value();
    }
    static QCoro::Task<std::optional<T>> decodeSelf(PlatformDataProvider provider, QString format) {
        const panecraft::Value raw = co_await provider(format);
        co_return valueAsType(raw, static_cast<const T*>(nullptr));
    }

    QString typeName_;
    SimplePlatformCodec<T> fallback_;
    std::optional<SimplePlatformCodec<T>> macos_;
};

// A format of file contents (bytes), named by identifier lists.
class SimpleFileFormat final : public DataFormat {
public:
    struct Lists {
        std::optional<std::vector<QString>> ios, macos, windows, web, uniformTypeIdentifiers, mimeTypes;
        std::vector<QString> fallback;
    };
    explicit SimpleFileFormat(Lists lists) : lists_(std::move(lists)) {}

    // macOS: its own list, else its uniform type identifiers; this desktop: its MIME types; last
    // the fallback list.
    const std::vector<QString>& receiverFormats(FormatPlatform platform = kRunningPlatform) const;
    std::optional<QString> providerFormat(FormatPlatform platform = kRunningPlatform) const;
    std::vector<QString> decodingFormats(FormatPlatform platform = kRunningPlatform) const override {
        return receiverFormats(platform);
    }
    QString toString(FormatPlatform platform = kRunningPlatform) const override;
    const Lists& lists() const { return lists_; }

private:
    Lists lists_;
};

// The standard formats.
namespace Formats {
const SimpleValueFormat<QString>& plainText();
const SimpleValueFormat<QString>& htmlText();
const SimpleValueFormat<QUrl>& fileUri();
const SimpleValueFormat<NamedUri>& uri();
// The file formats, in preference order (images, videos, audio, documents, archives, then any
// file on the web).
const std::vector<SimpleFileFormat>& fileFormats();
}  // namespace Formats

}  // namespace zyn
