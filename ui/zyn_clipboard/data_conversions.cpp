/*
 * Clipboard payloads are turned into text, HTML and URIs and back, in the shapes the different
 * platforms use. Most readers go through one tolerant UTF-8 decoder that accepts text, bytes or
 * lists of byte values, and the URI readers then parse its result. Null input mostly gives no
 * value and an unsupported type throws a FormatException, while text that is no fitting URI gives
 * no value. The Windows HTML pair stands apart: it computes and reads byte offsets in a text
 * header.
 */
#include "ui/zyn_clipboard/data_conversions.h"

#include "kit/async/exception.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <cstring>

namespace zyn {

using panecraft::Value;

// Used for error messages. The switch has no default, so compilers can warn when a type is added
// and not named here.
QString channelTypeName(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null: return QStringLiteral("Null");
        case Value::Type::Bool: return QStringLiteral("bool");
        case Value::Type::I64: return QStringLiteral("int");
        case Value::Type::F64: return QStringLiteral("double");
        case Value::Type::String: return QStringLiteral("String");
        case Value::Type::U8List: return QStringLiteral("Uint8List");
        case Value::Type::I32List: return QStringLiteral("Int32List");
        case Value::Type::I64List: return QStringLiteral("Int64List");
        case Value::Type::F64List: return QStringLiteral("Float64List");
        case Value::Type::List: return QStringLiteral("List");
        case Value::Type::Map: return QStringLiteral("Map");
    }
    return QStringLiteral("Object");
}

namespace {

[[noreturn]] void unsupported(const Value& data) {
    throw kit::FormatException(QStringLiteral("Unsupported value type: ") + channelTypeName(data));
}

// Bytes of a byte array, or of a list whose entries are all byte values.
std::optional<QByteArray> bytesOf(const Value& data) {
    // Shared bytes can also back a text value, so the type is checked too.
    if (const auto* shared = data.shared_bytes(); shared && data.type() == Value::Type::U8List) return shared->to_qbytearray();
    if (const auto b = data.u8_view()) return QByteArray(reinterpret_cast<const char*>(b->data()), qsizetype(b->size()));
    if (const auto* list = data.as_list()) {
        QByteArray out;
        for (const Value& v : *list) {
            const auto* i = v.as_i64();
            // One entry that is no integer from 0 to 255, such as 256, rejects the whole list; an
            // empty list gives empty bytes.
            if (!i || *i < 0 || *i > 255) return std::nullopt;
            out.append(char(*i));
        }
        return out;
    }
    return std::nullopt;
}

// Lenient parsing: whatever QUrl makes of the text in tolerant mode, when it is valid.
std::optional<QUrl> parseLenient(const QString& text) {
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    // Blank text is refused explicitly and gives no URI.
    if (!url.isValid() || text.trimmed().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace

// The cheap views are tried before bytesOf, which builds a copy. An empty map counts as empty
// text; any other type throws.
std::optional<QString> fromSystemUtf8(const Value& data) {
    if (data.is_null()) return std::nullopt;
    // Decoded where the bytes lie, shared or not: a clipboard's text can be megabytes.
    if (const auto s = data.string_view()) return QString::fromUtf8(QByteArrayView(s->data(), qsizetype(s->size())));
    if (const auto b = data.u8_view()) return QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(b->data()), qsizetype(b->size())));
    if (auto bytes = bytesOf(data)) return QString::fromUtf8(*bytes);
    if (const auto* map = data.as_map(); map && map->empty()) return QString();
    unsupported(data);
}

std::optional<QString> fromSystemUtf16NullTerminated(const Value& data) {
    if (data.is_null()) return std::nullopt;
    if (const auto* s = data.as_string()) return QString::fromStdString(*s);
    const auto* bytes = data.as_u8_list();
    if (!bytes) unsupported(data);
    // Halving drops an odd last byte: 5 bytes give 2 units. The units are taken in the machine's
    // byte order, so on a little-endian one 41 00 00 00 becomes 'A' and a zero, and the zero is
    // then removed. Zeros inside the text stay.
    std::vector<char16_t> units(bytes->size() / 2);
    std::memcpy(units.data(), bytes->data(), units.size() * 2);
    while (!units.empty() && units.back() == 0) units.pop_back();
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

std::optional<QString> htmlFromSystem(const Value& data) {
    if (const auto b = data.u8_view(); b && b->size() >= 2) {
        const std::uint8_t first = (*b)[0], second = (*b)[1];
        // A UTF-16 byte order mark. Neither FF nor FE occurs in valid UTF-8, so UTF-8 HTML cannot
        // be mistaken for it.
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
            QStringDecoder decoder(first == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                   QStringDecoder::Flag::Default);
            // Starts behind the two mark bytes, which have already chosen the decoder.
            QString text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(b->data()) + 2, qsizetype(b->size()) - 2));
            while (text.endsWith(QChar(0))) text.chop(1);
            return text;
        }
    }
    return fromSystemUtf8(data);
}

namespace {
constexpr char kHtmlCharsetMeta[] = "<meta charset='utf-8'>";
}

QString htmlToSystem(const QString& html) { return QLatin1String(kHtmlCharsetMeta) + html; }

std::string htmlToSystemUtf8(const QString& html) {
    const QByteArray bytes = htmlToSystemUtf8Bytes(html);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QByteArray htmlToSystemUtf8Bytes(const QString& html) {
    // Encoded straight behind the charset line: a second buffer would copy megabytes once more.
    constexpr qsizetype kMetaSize = sizeof(kHtmlCharsetMeta) - 1;
    // Stateless makes an unpaired surrogate at the end an error instead of holding it back for a
    // next call, so hasError() below sees it.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace() is an upper bound, so the buffer starts too large and is truncated to the
    // written end.
    QByteArray out(kMetaSize + encoder.requiredSpace(html.size()), Qt::Uninitialized);
    std::memcpy(out.data(), kHtmlCharsetMeta, kMetaSize);
    char* end = encoder.appendToBuffer(out.data() + kMetaSize, html);
    if (encoder.hasError()) {
        // A lone surrogate: the encoder would write U+FFFD where QString::toUtf8 writes '?'; the
        // text keeps the form it always had.
        return QByteArray(kHtmlCharsetMeta, kMetaSize) + html.toUtf8();
    }
    out.truncate(end - out.constData());
    return out;
}

Value htmlToSystemValue(const QString& html) {
    // UTF-8 encoded from UTF-16 here is valid by construction.
    return Value::shared_text_unchecked(panecraft::SharedBytes::of(htmlToSystemUtf8Bytes(html)));
}

std::optional<QUrl> fileUriFromString(const Value& data) {
    auto text = fromSystemUtf8(data);
    if (!text) return std::nullopt;
    auto url = parseLenient(*text);
    // Other schemes and bare paths without a scheme give no value.
    if (!url || url->scheme() != QLatin1String("file")) return std::nullopt;
    return url;
}

// Fully encoded, so a space in a path is written as %20.
QString fileUriToString(const QUrl& uri) { return uri.toString(QUrl::FullyEncoded); }

std::optional<NamedUri> namedUriFromSystem(const Value& data, const QString& format) {
    auto text = fromSystemUtf8(data);
    if (!text) return std::nullopt;
    // A list of URIs offers its first.
    QString first = *text;
    if (format == QLatin1String("text/uri-list")) {
        for (const QString& line : text->split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            // Blank lines and lines that start with # are skipped; trimming also removes the \r of
            // a \r\n ending.
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
                first = trimmed;
                break;
            }
        }
    }
    auto url = parseLenient(first);
    if (!url) return std::nullopt;
    // Ordinary words parse as a relative URL, so plain text counts as a link only when it has a
    // scheme.
    if (format == QLatin1String("text/plain") && url->scheme().isEmpty()) return std::nullopt;
    return NamedUri{*url, std::nullopt};
}

QString namedUriToSystem(const NamedUri& uri) { return uri.uri.toString(QUrl::FullyEncoded); }

std::optional<NamedUri> macosNamedUriFromSystem(const Value& textData, const Value& nameData, const QString& format) {
    auto text = fromSystemUtf8(textData);
    // Decoded before the text is checked, so a name of an unsupported type throws even when there
    // is no text.
    auto name = fromSystemUtf8(nameData);
    if (!text) return std::nullopt;
    auto url = parseLenient(*text);
    if (!url) return std::nullopt;
    if (format == QLatin1String("public.utf8-plain-text") && url->scheme().isEmpty()) return std::nullopt;
    std::optional<QString> title;
    // A blank name counts as no title.
    if (name && !name->trimmed().isEmpty()) title = name->trimmed();
    return NamedUri{*url, title};
}

Value macosNamedUriToSystem(const NamedUri& uri, const QString& format) {
    if (format == QLatin1String("public.url") || format == QLatin1String("public.utf8-plain-text"))
        return Value(namedUriToSystem(uri).toStdString());
    // Null when the URI has no name, as for any format not handled here.
    if (format == QLatin1String("public.url-name")) return uri.name ? Value(uri.name->toStdString()) : Value();
    return Value();
}

QByteArray windowsHtmlToSystem(const QString& html) {
    QString normalized = html;
    // \r\n is folded first; otherwise each pair would become two line breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // One final line break is dropped: "a\n" gives the fragment "a", and "a\n\n" gives "a\r\n".
    if (normalized.endsWith(QLatin1Char('\n'))) lines.removeLast();
    // Encoded before measuring, because the header counts bytes and not characters.
    const QByteArray fragment = lines.join(QStringLiteral("\r\n")).toUtf8();
    const QByteArray opening = "<html><body>\r\n<!--StartFragment -->";
    const QByteArray footer = "<!--EndFragment-->\r\n</body>\r\n</html>";
    auto header = [&](qint64 startHtml, qint64 endHtml, qint64 startFragment, qint64 endFragment) {
        auto n = [](qint64 v) { return QByteArray::number(v).rightJustified(8, '0'); };
        return "Version:0.9\r\nStartHTML:" + n(startHtml) + "\r\nEndHTML:" + n(endHtml) + "\r\nStartFragment:" + n(startFragment) +
               "\r\nEndFragment:" + n(endFragment) + "\r\n";
    };
    // The numbers are padded to a fixed width, so the header's length does not depend on them.
    const qint64 startHtml = header(0, 0, 0, 0).size();
    // With the 97-byte header and the 35-byte opening, the fragment "hi" runs from 132 to 134, and
    // the 36-byte footer ends the HTML at 170.
    const qint64 startFragment = startHtml + opening.size();
    const qint64 endFragment = startFragment + fragment.size();
    const qint64 endHtml = endFragment + footer.size();
    QByteArray out = header(startHtml, endHtml, startFragment, endFragment) + opening + fragment + footer;
    // The terminating zero follows endHtml and is not counted in it.
    out.append('\0');
    return out;
}

QString windowsHtmlFromSystem(const Value& data) {
    auto bytes = bytesOf(data);
    if (!bytes) throw kit::FormatException(QStringLiteral("HTML Format data is not bytes"));
    std::optional<qint64> start, end;
    auto offset = [](const QByteArray& line, const char* key) -> std::optional<qint64> {
        bool ok = false;
        // The key is cut off and the rest read as decimal, so the padded 00000132 gives 132; an
        // empty, negative or non-numeric rest throws.
        const QByteArray digits = line.mid(qsizetype(std::strlen(key))).trimmed();
        const qint64 value = digits.toLongLong(&ok);
        if (!ok || digits.isEmpty() || value < 0) throw kit::FormatException(QStringLiteral("Malformed HTML Format offset"));
        return value;
    };
    for (const QByteArray& raw : bytes->split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // The first match of each key wins, so the same words later in the HTML cannot replace the
        // header's offsets.
        if (!start && line.startsWith("StartFragment:")) start = offset(line, "StartFragment:");
        else if (!end && line.startsWith("EndFragment:")) end = offset(line, "EndFragment:");
    }
    if (!start || !end) throw kit::FormatException(QStringLiteral("HTML Format data without fragment offsets"));
    // Checked before the cut. Equal offsets are allowed and give empty text.
    if (*start > *end || *end > bytes->size()) throw kit::FormatException(QStringLiteral("HTML Format fragment offsets out of range"));
    // Cut from the bytes and only then decoded, since the offsets are byte positions.
    return QString::fromUtf8(bytes->mid(qsizetype(*start), qsizetype(*end - *start)));
}

}  // namespace zyn
