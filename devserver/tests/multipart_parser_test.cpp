// The streaming multipart reader: parts and content as bytes arrive, bounded, strict at both ends.
#include "devserver/multipart_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace devserver::tests {
namespace {

// The outcome of one run. contents[i] holds the bytes of parts[i], as parse() extends both lists
// together.
struct Parsed {
    bool ok = false;
    MultipartParser::Error error = MultipartParser::Error::none;
    std::vector<MultipartPart> parts;
    std::vector<QByteArray> contents;
};

// Feeds `body` in pieces of `step` bytes.
Parsed parse(const QByteArray& body, qsizetype step, MultipartParser::Limits limits = {}) {
    MultipartParser parser("~~boundary~~", limits);
    Parsed out;
    parser.onPart = [&](const MultipartPart& part) {
        out.parts.push_back(part);
        out.contents.emplace_back();
        return true;
    };
    // A part's content may come in several calls, so it is appended to the latest part. This
    // relies on onPart having run first, since back() needs a non-empty list.
    parser.onData = [&](const char* data, qsizetype size) { out.contents.back().append(data, size); };
    bool ok = true;
    // Stops at the first refused piece. The last piece may be shorter: 12 bytes in steps of 5 are
    // fed as 5, 5 and 2.
    for (qsizetype i = 0; i < body.size() && ok; i += step) ok = parser.feed(body.constData() + i, std::min(step, body.size() - i));
    // finish() is called only if every piece was taken. An empty body feeds nothing, so its
    // refusal comes from here.
    out.ok = ok && parser.finish();
    out.error = parser.error();
    return out;
}

// A body of two parts: a plain field, whose disposition ends in a stray semicolon that must be
// tolerated, and a file with the given content. Tests pass another disposition to spoil only the
// second part.
QByteArray upload(const QByteArray& content, const QByteArray& disposition = R"(form-data; name="upload"; filename="a b.png")") {
    return "--~~boundary~~\r\nContent-Disposition: form-data; name=\"ulid\";\r\n\r\n01HX0000000000000000000000\r\n"
           "--~~boundary~~\r\nContent-Disposition: " +
           disposition + "\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--~~boundary~~--\r\n";
}

TEST(MultipartParserTest, ReadsPartsWhateverTheChunkingAndKeepsContentThatLooksLikeABoundary) {
    // The content starts like a delimiter and later matches one up to its last character, where x
    // stands for ~. All these bytes must come back as content, even when a piece ends in the
    // middle of such a match.
    const QByteArray content = QByteArray("\r\n--~~boundar") + QByteArray(70000, 'x') + "\r\n--~~boundary~x\r\n";
    // Step 1 splits every delimiter, 65536 still splits the 70000 bytes of filler, and 1 << 20
    // feeds the whole body at once.
    for (const qsizetype step : {1, 7, 64, 65536, 1 << 20}) {
        SCOPED_TRACE(step);
        const Parsed p = parse(upload(content), step);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.parts.size(), 2u);
        EXPECT_EQ(p.parts[0].name, "ulid");
        EXPECT_FALSE(p.parts[0].fileName);
        EXPECT_EQ(p.contents[0], "01HX0000000000000000000000");
        EXPECT_EQ(p.parts[1].fileName, "a b.png");
        EXPECT_EQ(p.parts[1].contentType, "image/png");
        EXPECT_EQ(p.contents[1], content);
    }
}

TEST(MultipartParserTest, RefusesBodiesThatDoNotCloseExactlyOrNameBadParts) {
    const QByteArray good = upload("data");
    // Each body breaks one rule. Cutting 4 bytes removes the final dashes and CR LF, leaving an
    // ordinary boundary at the end; cutting 2 and adding "xx" spoils only the CR LF.
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"missing closing boundary", good.left(good.size() - 4)},
        {"bytes after the closing boundary", good + "x"},
        {"a preamble", "junk\r\n" + good},
        {"no CR LF after the closing dashes", good.left(good.size() - 2) + "xx"},
        {"a bad part name", upload("d", R"(form-data; name="../up load"; filename="x")")},
        {"no form-data", upload("d", R"(attachment; name="upload")")},
        {"an unterminated quote", upload("d", R"(form-data; name="upload; filename="x)")},
        {"a repeated filename", upload("d", R"(form-data; name="upload"; filename="a"; filename="b")")},
        {"a bare LF in a header", QByteArray("--~~boundary~~\r\nContent-Disposition: form-data; name=\"a\"\n\r\n\r\nx\r\n--~~boundary~~--\r\n")},
        {"an empty body", QByteArray()},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.body, 5);
        EXPECT_FALSE(p.ok) << c.what;
        // The kind of error matters too: broken form is malformed, while tooLarge is what
        // oversized file content gives.
        EXPECT_EQ(p.error, MultipartParser::Error::malformed) << c.what;
    }
}

TEST(MultipartParserTest, BoundsHeadersPartsAndFileContent) {
    MultipartParser::Limits limits;
    // Ten bytes pass and eleven fail, so the limit is inclusive. The ulid field is longer than 10
    // bytes and still passes, as it is not a file.
    limits.maxFileBytes = 10;
    EXPECT_TRUE(parse(upload(QByteArray(10, 'a')), 3, limits).ok);
    const Parsed tooLarge = parse(upload(QByteArray(11, 'a')), 3, limits);
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_EQ(tooLarge.error, MultipartParser::Error::tooLarge);

    const QByteArray longHeader = "--~~boundary~~\r\nX-Pad: " + QByteArray(9000, 'p') + "\r\n";
    EXPECT_EQ(parse(longHeader, 100).error, MultipartParser::Error::malformed);

    // The closing boundary is added below, so the refusal is not due to a missing end.
    QByteArray many;
    for (int i = 0; i < 9; ++i) many += "--~~boundary~~\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
    EXPECT_EQ(parse(many + "--~~boundary~~--\r\n", 64).error, MultipartParser::Error::malformed);
}

TEST(MultipartParserTest, AcceptsOnlyFormDataWithAWellFormedBoundary) {
    // A nullopt stands for a refused header. The type is matched without regard to case and a
    // quoted boundary is returned without its quotes. The 71 characters are one more than the 70
    // that MIME allows, and a repeated boundary is refused rather than one being picked.
    const std::pair<QByteArray, std::optional<QByteArray>> cases[] = {
        {"multipart/form-data; boundary=~~boundary~~", QByteArray("~~boundary~~")},
        {"Multipart/Form-Data; charset=utf-8; boundary=\"a'b(c)\"", QByteArray("a'b(c)")},
        {"multipart/form-data", std::nullopt},
        {"multipart/mixed; boundary=x", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=" + QByteArray(71, 'b'), std::nullopt},
        {"multipart/form-data; boundary=a\"b", std::nullopt},
        {"multipart/form-data; boundary=x; boundary=y", std::nullopt},
        {"multipart/form-data; boundary=\"a b\"", std::nullopt},
    };
    for (const auto& [contentType, boundary] : cases) EXPECT_EQ(MultipartParser::boundaryOf(contentType), boundary) << contentType.constData();
    EXPECT_TRUE(MultipartParser::isValidName(QStringLiteral("upload")));
    EXPECT_FALSE(MultipartParser::isValidName(QStringLiteral("a/b")));
    // A null QString is also empty, so this covers a part without a name.
    EXPECT_FALSE(MultipartParser::isValidName(QString()));
}

}  // namespace
}  // namespace devserver::tests
