/*
 * Defines the standard clipboard formats and decides which platform identifiers each one answers
 * to. A value format joins conversions from data_conversions.h to identifier lists: the decoder
 * asks the provider for the raw value under the chosen identifier and converts the answer, while
 * writing encodes the value once per encoding identifier. File formats carry identifier lists
 * alone. The accessors return references to function-local statics, built on first use and
 * constant afterwards, so a format can be held by pointer and told apart by its address.
 */
#include "ui/zyn_clipboard/data_format.h"

#include "ui/zyn_clipboard/data_conversions.h"

#include <algorithm>

namespace zyn {

using panecraft::Value;

// Identifiers are compared whole and case-sensitively: on this desktop plainText() accepts
// "text/plain" but not "text/plain;charset=utf-8".
bool DataFormat::canDecode(const QString& platformFormat, FormatPlatform platform) const {
    const auto formats = decodingFormats(platform);
    return std::find(formats.begin(), formats.end(), platformFormat) != formats.end();
}

// Being a non-template, this overload is preferred to the header's template when T is QString. The
// pointer only selects the overload and arrives null from decodeSelf, so it must not be read. Data
// that is not text gives an empty result here, where the text decoders throw.
std::optional<QString> valueAsType(const Value& value, const QString*) {
    if (const auto* s = value.as_string()) return QString::fromStdString(*s);
    return std::nullopt;
}

// The reference points into this format's own lists_, so it is valid only while the format lives.
// With neither list set on macOS the search goes on to the fallback list, not to the MIME types.
// TIFF shows both routes: macOS finds "public.tiff" in its own list, while this desktop finds no
// MIME list and takes "image/tiff" from the fallback.
const std::vector<QString>& SimpleFileFormat::receiverFormats(FormatPlatform platform) const {
    if (platform == FormatPlatform::macos) {
        if (lists_.macos) return *lists_.macos;
        if (lists_.uniformTypeIdentifiers) return *lists_.uniformTypeIdentifiers;
    } else if (lists_.mimeTypes) {
        return *lists_.mimeTypes;
    }
    return lists_.fallback;
}

std::optional<QString> SimpleFileFormat::providerFormat(FormatPlatform platform) const {
    const auto& formats = receiverFormats(platform);
    // The web entry of fileFormats() gets here with an empty list, and front() on an empty vector
    // is undefined.
    if (formats.empty()) return std::nullopt;
    return formats.front();
}

QString SimpleFileFormat::toString(FormatPlatform platform) const {
    return QStringLiteral("SimpleFileFormat (") + providerFormat(platform).value_or(QString()) + QStringLiteral(")");
}

namespace {

// Wraps a plain conversion in a coroutine that first awaits the raw value. The provider and format
// are parameters, so the coroutine frame keeps its own copies; convert is a capture and stays in
// the closure, so the decoder must outlive any task it has started. The static formats below hold
// their decoders for that long. An exception thrown by convert reaches whoever awaits the task.
template <class T, class Convert>
typename SimplePlatformCodec<T>::Decoder decoderOf(Convert convert) {
    return [convert](PlatformDataProvider provider, QString format) -> QCoro::Task<std::optional<T>> {
        const Value raw = co_await provider(format);
        co_return convert(raw, format);
    };
}

std::vector<QString> list(std::initializer_list<const char*> names) {
    std::vector<QString> out;
    for (const char* n : names) out.push_back(QString::fromLatin1(n));
    return out;
}

}  // namespace

namespace Formats {

// The empty encoder makes SimpleValueFormat use its own text encoding, which shares one UTF-8
// buffer. With no separate decoding or encoding list, the one identifier serves both directions.
const SimpleValueFormat<QString>& plainText() {
    static const SimpleValueFormat<QString> format(
        QStringLiteral("SimpleValueFormat<String>"),
        SimplePlatformCodec<QString>{decoderOf<QString>([](const Value& v, const QString&) { return fromSystemUtf8(v); }), {},
                                     list({"text/plain"}), {}, {}},
        SimplePlatformCodec<QString>{decoderOf<QString>([](const Value& v, const QString&) { return fromSystemUtf8(v); }), {},
                                     list({"public.utf8-plain-text"}), {}, {}});
    return format;
}

// Only the macOS codec passes outgoing HTML through htmlToSystemValue; this desktop's codec has no
// encoder, so the markup goes out as plain UTF-8 text.
const SimpleValueFormat<QString>& htmlText() {
    static const SimpleValueFormat<QString> format(
        QStringLiteral("SimpleValueFormat<String>"),
        SimplePlatformCodec<QString>{decoderOf<QString>([](const Value& v, const QString&) { return htmlFromSystem(v); }), {},
                                     list({"text/html"}), {}, {}},
        SimplePlatformCodec<QString>{decoderOf<QString>([](const Value& v, const QString&) { return fromSystemUtf8(v); }),
                                     [](const QString& html, const QString&) { return htmlToSystemValue(html); },
                                     list({"public.html"}), {}, {}});
    return format;
}

const SimpleValueFormat<QUrl>& fileUri() {
    // Both platforms convert alike and differ only in the identifier, so the codec is built from
    // its list.
    auto codec = [](std::vector<QString> formats) {
        return SimplePlatformCodec<QUrl>{decoderOf<QUrl>([](const Value& v, const QString&) { return fileUriFromString(v); }),
                                         [](const QUrl& uri, const QString&) { return Value(fileUriToString(uri).toStdString()); },
                                         std::move(formats), {}, {}};
    };
    static const SimpleValueFormat<QUrl> format(QStringLiteral("SimpleValueFormat<Uri>"), codec(list({"text/uri-list"})),
                                                codec(list({"public.file-url"})));
    return format;
}

const SimpleValueFormat<NamedUri>& uri() {
    // The encoder ignores the identifier, so one link is offered as the same text under both. The
    // decoder passes the identifier on, so that namedUriFromSystem knows which of the two the text
    // came under.
    SimplePlatformCodec<NamedUri> fallback{decoderOf<NamedUri>([](const Value& v, const QString& f) { return namedUriFromSystem(v, f); }),
                                           [](const NamedUri& u, const QString&) { return Value(namedUriToSystem(u).toStdString()); },
                                           list({"text/uri-list", "text/plain"}), {}, {}};
    // On macOS a link's address and name travel under separate identifiers. "public.url-name" is
    // therefore written but is not a decoding format: a name alone is no link, and the decoder
    // fetches it beside the address. Writing calls the encoder three times, once per identifier in
    // list order.
    SimplePlatformCodec<NamedUri> macos{
        [](PlatformDataProvider provider, QString format) -> QCoro::Task<std::optional<NamedUri>> {
            // Both texts are asked for before either is awaited.
            const QString nameFormat = QStringLiteral("public.url-name");
            auto name = provider(nameFormat);
            auto text = provider(format);
            const Value nameValue = co_await std::move(name);
            const Value textValue = co_await std::move(text);
            co_return macosNamedUriFromSystem(textValue, nameValue, format);
        },
        [](const NamedUri& u, const QString& f) { return macosNamedUriToSystem(u, f); },
        {},
        list({"public.url", "public.utf8-plain-text"}),
        list({"public.url", "public.url-name", "public.utf8-plain-text"})};
    static const SimpleValueFormat<NamedUri> format(QStringLiteral("SimpleValueFormat<NamedUri>"), fallback, macos);
    return format;
}

const std::vector<SimpleFileFormat>& fileFormats() {
    struct Row {
        const char* uti;
        const char* mime;
        const char* windows;
    };
    // The order of the rows becomes the order of the returned vector, which callers index: 0 is
    // JPEG and 1 is PNG. Each row needs both a uti and a mime, because list() would turn a null
    // into an empty identifier; only windows may be null.
    static const Row rows[] = {
        {"public.jpeg", "image/jpeg", "JFIF"},
        {"public.png", "image/png", "PNG"},
        {"public.svg-image", "image/svg+xml", nullptr},
        {"com.compuserve.gif", "image/gif", "GIF"},
        {"org.webmproject.webp", "image/webp", nullptr},
        {nullptr, nullptr, nullptr},  // TIFF: own lists below
        {"com.microsoft.bmp", "image/bmp", nullptr},
        {"com.microsoft.ico", "image/x-icon", nullptr},
        {"public.heic", "image/heic", nullptr},
        {"public.heif", "image/heif", nullptr},
        {"public.mpeg-4", "video/mp4", nullptr},
        {"com.apple.quicktime-movie", "video/quicktime", nullptr},
        {"com.apple.m4v-video", "video/x-m4v", nullptr},
        {"public.avi", "video/x-msvideo", nullptr},
        {"public.mpeg", "video/mpeg", nullptr},
        {"org.webmproject.webm", "video/webm", nullptr},
        {"org.xiph.ogg.theora", "video/ogg", nullptr},
        {"com.microsoft.wmv", "video/x-ms-wmv", nullptr},
        {"com.adobe.flash-video", "video/x-flv", nullptr},
        {"org.matroska.mkv", "video/x-matroska", nullptr},
        {"com.apple.mpeg-2-transport-stream", "video/vnd.dlna.mpeg-tts", nullptr},
        {"public.mp3", "audio/mpeg", nullptr},
        {"org.xiph.ogg.vorbis", "audio/ogg", nullptr},
        {"public.aac-audio", "audio/aac", nullptr},
        {"public.wav", "audio/wav", nullptr},
        {"com.adobe.pdf", "application/pdf", nullptr},
        {"com.microsoft.word.doc", "application/msword", nullptr},
        {"org.openxmlformats.wordprocessingml.document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", nullptr},
        {"public.comma-separated-values-text", "text/csv", nullptr},
        {"com.microsoft.excel.xls", "application/vnd.ms-excel", nullptr},
        {"org.openxmlformats.spreadsheetml.sheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", nullptr},
        {"com.microsoft.powerpoint.ppt", "application/vnd.ms-powerpoint", nullptr},
        {"org.openxmlformats.presentationml.presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation", nullptr},
        {"public.json", "application/json", nullptr},
        {"public.zip-archive", "application/zip", nullptr},
        {"public.tar-archive", "application/x-tar", nullptr},
        {"public.gzip", "application/gzip", nullptr},
        {"public.bzip2-archive", "application/x-bzip2", nullptr},
        {"public.xz-archive", "application/x-xz", nullptr},
        {"com.rarlab.rar", "application/x-rar-compressed", nullptr},
        {"com.sun.java-archive", "application/java-archive", nullptr},
        {"org.7-zip.7-zip-archive", "application/x-7z-compressed", nullptr},
        {"public.iso-image", "application/x-iso9660-image", nullptr},
        {"org.debian.deb-archive", "application/x-debian-package", nullptr},
        {"com.redhat.rpm-archive", "application/x-rpm", nullptr},
        {"com.android.package-archive", "application/vnd.android.package-archive", nullptr},
        {"com.microsoft.msi-installer", "application/x-msi", nullptr},
        {"com.microsoft.windows-dynamic-link-library", "application/x-msdownload", nullptr},
    };
    static const std::vector<SimpleFileFormat> formats = [] {
        std::vector<SimpleFileFormat> out;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SimpleFileFormat::Lists lists;
            // Index 5 is the all-null TIFF row. Adding or removing a row above it moves it, and
            // this number must move with it, or the nulls would be read as identifiers and another
            // format would get the TIFF lists.
            if (i == 5) {
                lists.ios = list({"public.tiff"});
                lists.macos = list({"public.tiff"});
                lists.windows = list({"Panecraft_CF_6"});
                lists.fallback = list({"image/tiff"});
            } else {
                lists.uniformTypeIdentifiers = list({rows[i].uti});
                lists.mimeTypes = list({rows[i].mime});
                // Left unset, not empty, when the row names no Windows identifier.
                if (rows[i].windows) lists.windows = list({rows[i].windows});
            }
            out.emplace_back(std::move(lists));
        }
        // Only the web list is set, and receiverFormats() does not read it. On both platforms this
        // entry therefore has no identifiers, decodes nothing and has no provider format.
        SimpleFileFormat::Lists web;
        web.web = list({"web:unknown"});
        out.emplace_back(std::move(web));
        return out;
    }();
    return formats;
}

}  // namespace Formats

}  // namespace zyn
