/*
 * Checks how clipboard values become platform representations and how they are read back. The
 * DataFormatTest cases go through the Formats objects: encoding is a direct call with a value and
 * a platform, while decoding pulls its data from a provider coroutine built by offering(). The
 * DataConversionsTest cases mostly feed values straight to the conversion functions, with owned
 * and shared bytes, broken text and bad offsets. Three outcomes are kept apart throughout: a
 * decoded value, nullopt for nothing usable, and a FormatException for malformed or unsupported
 * input.
 */
#include "ui/zyn_clipboard/data_conversions.h"
#include "ui/zyn_clipboard/data_format.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "kit/codec/standard_codec.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::Value;
using P = FormatPlatform;

// Copies by length, so NUL bytes inside an array survive. A plain string literal passed here first
// converts to QByteArray, which stops at the first NUL.
std::vector<std::uint8_t> bytes(const QByteArray& b) { return std::vector<std::uint8_t>(b.begin(), b.end()); }

TEST(DataFormatTest, EncodingFollowsThePlatformsCodec) {
    // `encoded` is computed while the table is built, so an exception in one row ends the test
    // before the loop compares anything.
    struct Case {
        const char* name;
        EncodedData encoded;
        std::vector<DataRepresentationSimple> expected;
    };
    // The link has no name. On macOS that still yields a public.url-name entry holding a default
    // Value; on freedesktop there is no entry for the name at all.
    const NamedUri link{QUrl("https://example.org/a"), std::nullopt};
    // The expected lists are compared as vectors, so the order of the representations counts as
    // well: the URL entry comes before its plain-text form.
    const Case cases[] = {
        {"html macOS", Formats::htmlText()(QStringLiteral("<b>x</b>"), P::macos), {{"public.html", Value("<meta charset='utf-8'><b>x</b>")}}},
        {"html here", Formats::htmlText()(QStringLiteral("<b>x</b>"), P::freedesktop), {{"text/html", Value("<b>x</b>")}}},
        {"text macOS", Formats::plainText()(QStringLiteral("hi"), P::macos), {{"public.utf8-plain-text", Value("hi")}}},
        {"text here", Formats::plainText()(QStringLiteral("hi"), P::freedesktop), {{"text/plain", Value("hi")}}},
        {"uri macOS", Formats::uri()(link, P::macos),
         {{"public.url", Value("https://example.org/a")}, {"public.url-name", Value()}, {"public.utf8-plain-text", Value("https://example.org/a")}}},
        {"uri here", Formats::uri()(link, P::freedesktop),
         {{"text/uri-list", Value("https://example.org/a")}, {"text/plain", Value("https://example.org/a")}}},
        {"file uri here", Formats::fileUri()(QUrl("file:///tmp/a%20b.txt"), P::freedesktop), {{"text/uri-list", Value("file:///tmp/a%20b.txt")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.encoded.representations, c.expected) << c.name;
}

// A provider that offers fixed values by identifier.
PlatformDataProvider offering(std::map<QString, Value> values) {
    // The map is copied into the closure, so the provider does not depend on the caller's
    // argument. A coroutine lambda's captures stay in the closure, not in the coroutine frame, and
    // `format` is a reference, so both must live until the body has run.
    return [values](const QString& format) -> QCoro::Task<Value> {
        auto it = values.find(format);
        // An unknown identifier gives a default Value instead of an error, which lets the
        // `noScheme` case below leave out public.url-name.
        co_return it == values.end() ? Value() : it->second;
    };
}

TEST(DataFormatTest, UrisDecodeOnlyWhereTheirIdentifierAllows) {
    auto decode = [](const QString& format, std::map<QString, Value> values, P platform) {
        // Runs the decoding coroutine to its end, so the expectations below can compare plain
        // results. The temporary provider lives until this full expression ends, which is after
        // the task has finished.
        return kit::runPostedUntilDone(Formats::uri().decode(format, offering(std::move(values)), platform));
    };
    // The same bare word is judged by its identifier: as plain text it is no URI, but under
    // public.url it is taken even though it has no scheme.
    EXPECT_EQ(decode("public.utf8-plain-text", {{"public.utf8-plain-text", Value("word")}}, P::macos), std::nullopt);
    const auto noScheme = decode("public.url", {{"public.url", Value("word")}}, P::macos);
    ASSERT_TRUE(noScheme);
    EXPECT_TRUE(noScheme->uri.scheme().isEmpty());
    const auto titled = decode("public.url", {{"public.url", Value("https://a.b/")}, {"public.url-name", Value("  A title \n")}}, P::macos);
    ASSERT_TRUE(titled);
    // The title is trimmed at both ends, newline included. A title of nothing but spaces, in the
    // next case, counts as no name instead of an empty one.
    EXPECT_EQ(titled->name, std::optional<QString>(QStringLiteral("A title")));
    const auto blank = decode("public.url", {{"public.url", Value("https://a.b/")}, {"public.url-name", Value("   ")}}, P::macos);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name, std::nullopt);
    EXPECT_EQ(decode("text/plain", {{"text/plain", Value("word")}}, P::freedesktop), std::nullopt);
    // A '#' line in a URI list is a comment and is skipped, and the CRLF must not end up in the
    // URI.
    EXPECT_EQ(decode("text/uri-list", {{"text/uri-list", Value("# comment\r\nhttps://x.y/\r\n")}}, P::freedesktop)->uri, QUrl("https://x.y/"));

    EXPECT_EQ(fileUriFromString(Value("https://a.b/")), std::nullopt);
    EXPECT_EQ(fileUriFromString(Value("file:///etc/hosts")), std::optional<QUrl>(QUrl("file:///etc/hosts")));
}

TEST(DataConversionsTest, TextDecoders) {
    // A default Value means there is nothing to decode and gives nullopt, whereas the empty map
    // two lines on counts as present and decodes to an empty string.
    EXPECT_EQ(fromSystemUtf8(Value()), std::nullopt);
    // The literal is split because a \x escape takes in every hex digit after it, and 'b' is one.
    // The invalid byte becomes U+FFFD while its neighbours are kept.
    EXPECT_EQ(fromSystemUtf8(Value(bytes("a\xff" "b"))), std::optional<QString>(QStringLiteral("a\uFFFDb")));
    EXPECT_EQ(fromSystemUtf8(Value(panecraft::ValueMap{})), std::optional<QString>(QString()));
    try {
        fromSystemUtf8(Value(5));
        FAIL();
    } catch (const kit::FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported value type: int"));
    }
    const char16_t units[] = {u'o', u'k', 0, 0};
    // sizeof takes in both zero units, 8 bytes in all, so the decoder has to stop at the first
    // zero unit to give just "ok".
    QByteArray raw(reinterpret_cast<const char*>(units), sizeof(units));
    EXPECT_EQ(fromSystemUtf16NullTerminated(Value(bytes(raw))), std::optional<QString>(QStringLiteral("ok")));

    // This desktop's HTML: UTF-16 behind a byte-order mark (either order), else UTF-8.
    QByteArray le("\xff\xfe", 2), be("\xfe\xff", 2);
    // Writes each UTF-16 unit low byte first into `le` and high byte first into `be`: é (U+00E9)
    // becomes E9 00 in one and 00 E9 in the other.
    for (QChar c : QStringLiteral("<b>é</b>")) {
        le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    }
    EXPECT_EQ(htmlFromSystem(Value(bytes(le))), std::optional<QString>(QStringLiteral("<b>é</b>")));
    EXPECT_EQ(htmlFromSystem(Value(bytes(be))), std::optional<QString>(QStringLiteral("<b>é</b>")));
    EXPECT_EQ(htmlFromSystem(Value(bytes("<b>\xc3\xa9</b>"))), std::optional<QString>(QStringLiteral("<b>é</b>")));
}

// The HTML written is one text sharing the encoded bytes; it is vouched valid UTF-8 unchecked, so
// the encoding must never give anything else, lone surrogates included.
TEST(DataConversionsTest, HtmlIsWrittenAsASharedValidTextAndSharedBytesAreReadWhereTheyLie) {
    // Covers the empty text, lone high and low surrogates, and a long text: 70,000 euro signs at
    // three bytes each make 210,000 bytes of UTF-8.
    const QString cases[] = {QString(), QStringLiteral("<b>é</b>"), QString(QChar(0xD800)) + QStringLiteral("x"),
                             QStringLiteral("a") + QChar(0xDC00), QString(70000, QChar(0x20AC))};
    for (const QString& html : cases) {
        SCOPED_TRACE(html.size());
        const Value written = htmlToSystemValue(html);
        // Must be an ASSERT, since the pointer is dereferenced at the end of this loop body.
        ASSERT_NE(written.shared_bytes(), nullptr);
        EXPECT_EQ(written.type(), Value::Type::String);
        EXPECT_EQ(*written.string_view(), htmlToSystemUtf8(html));
        // The prefix and text are put together by hand here, so a mistake common to both
        // conversion functions would still show.
        EXPECT_EQ(*written.string_view(), "<meta charset='utf-8'>" + html.toUtf8().toStdString());
        EXPECT_TRUE(panecraft::is_valid_utf8(written.shared_bytes()->view()));
    }
    // This desktop's texts are written as their UTF-8, shared, '?' for a lone surrogate.
    for (const auto& encoded : {Formats::htmlText()(QStringLiteral("<b>é</b>") + QChar(0xD800), P::freedesktop),
                                Formats::plainText()(QStringLiteral("<b>é</b>") + QChar(0xD800), P::freedesktop)}) {
        ASSERT_EQ(encoded.representations.size(), 1u);
        const Value& data = encoded.representations[0].data;
        EXPECT_NE(data.shared_bytes(), nullptr);
        EXPECT_EQ(data, Value("<b>\xc3\xa9</b>?"));
    }
    const QByteArray utf8("<b>\xc3\xa9</b>");
    EXPECT_EQ(fromSystemUtf8(Value::shared_text(panecraft::SharedBytes::of(utf8))), std::optional<QString>(QStringLiteral("<b>é</b>")));
    EXPECT_EQ(fromSystemUtf8(Value::shared_u8_list(panecraft::SharedBytes::of(QByteArray("a\xff" "b")))),
              std::optional<QString>(QStringLiteral("a\uFFFDb")));
    EXPECT_EQ(htmlFromSystem(Value::shared_u8_list(panecraft::SharedBytes::of(utf8))), std::optional<QString>(QStringLiteral("<b>é</b>")));
    // The length is given because the literal contains NULs: a two-byte mark and three
    // little-endian units make 8 bytes.
    const QByteArray le("\xff\xfe<\0b\0>\0", 8);
    EXPECT_EQ(htmlFromSystem(Value::shared_u8_list(panecraft::SharedBytes::of(le))), std::optional<QString>(QStringLiteral("<b>")));
}

TEST(DataConversionsTest, ClipboardHtmlLayoutRoundTripsAndBadOffsetsAreFormatErrors) {
    const QByteArray layout = windowsHtmlToSystem(QStringLiteral("<p>a</p>\n<p>é</p>\n"));
    // Reads the eight characters after a header key as a decimal offset, leading zeros allowed.
    // The key has to exist, since indexOf gives -1 otherwise.
    auto number = [&](const char* key) {
        const qsizetype at = layout.indexOf(key) + qsizetype(std::strlen(key));
        return layout.mid(at, 8).toLongLong();
    };
    EXPECT_TRUE(layout.startsWith("Version:0.9\r\nStartHTML:"));
    EXPECT_EQ(layout.mid(number("StartHTML:"), 12), QByteArray("<html><body>"));
    // Offsets count bytes, so é takes two. The fragment has its line breaks turned into CRLF and
    // its final newline dropped.
    EXPECT_EQ(layout.mid(number("StartFragment:"), number("EndFragment:") - number("StartFragment:")),
              QStringLiteral("<p>a</p>\r\n<p>é</p>").toUtf8());
    // EndHTML stops before the terminating NUL, which the array's size still counts.
    EXPECT_EQ(number("EndHTML:") + 1, layout.size());
    EXPECT_TRUE(layout.endsWith(QByteArray("</html>") + '\0'));
    EXPECT_EQ(windowsHtmlFromSystem(Value(bytes(layout))), QStringLiteral("<p>a</p>\r\n<p>é</p>"));

    const char* bad[] = {
        "StartFragment:20\r\nEndFragment:10\r\n0123456789012345678901234",        // reversed
        "StartFragment:0\r\nEndFragment:9999\r\nshort",                           // past the end
        "StartFragment:x1\r\nEndFragment:3\r\nabc",                               // not a number
        "StartFragment:-1\r\nEndFragment:3\r\nabc",                               // negative
        "EndFragment:3\r\nabc",                                                   // missing
    };
    // In the reversed row both offsets, 20 and 10, lie within the 59 bytes of data, so their order
    // alone has to cause the error.
    for (const char* data : bad) EXPECT_THROW(windowsHtmlFromSystem(Value(bytes(data))), kit::FormatException) << data;
    EXPECT_THROW(windowsHtmlFromSystem(Value("text")), kit::FormatException);
}

TEST(DataFormatTest, FileFormatsReceiveByPlatform) {
    const auto& files = Formats::fileFormats();
    // Guards the indexing below, whose highest index is 48.
    ASSERT_EQ(files.size(), 49u);
    struct Case {
        std::size_t index;
        P platform;
        std::vector<QString> receives;
    };
    // Indexes are positions in the format list, so a format inserted earlier shifts these rows.
    // The last entry, 48, receives nothing on either platform.
    const Case cases[] = {
        {1, P::macos, {"public.png"}},      {1, P::freedesktop, {"image/png"}},
        {5, P::macos, {"public.tiff"}},     {5, P::freedesktop, {"image/tiff"}},
        {48, P::macos, {}},                 {48, P::freedesktop, {}},
        {33, P::freedesktop, {"application/json"}},
    };
    for (const auto& c : cases) EXPECT_EQ(files[c.index].receiverFormats(c.platform), c.receives) << c.index;
    EXPECT_EQ(files[1].toString(), QStringLiteral("SimpleFileFormat (image/png)"));
    EXPECT_EQ(Formats::htmlText().toString(P::macos), QStringLiteral("SimpleValueFormat<String> (public.html)"));
    EXPECT_TRUE(Formats::plainText().canDecode("text/plain"));
    // With no platform passed, canDecode goes by this desktop's identifier and turns down the
    // macOS one.
    EXPECT_FALSE(Formats::plainText().canDecode("public.utf8-plain-text"));
}

}  // namespace
}  // namespace zyn
