/*
 * Splits a multipart/form-data body that arrives in chunks of any size into parts, handing each
 * part's header and content to callbacks. feed() appends a chunk to pending_ and runs a state
 * machine over it: the opening boundary, then header and content for each part, then the closing
 * boundary with nothing after it. parseHeader() decides which size limit emitContent() applies to
 * the bytes that follow. The first error ends the parse for good, and finish() has to be called
 * after the last chunk to learn whether the body was complete.
 */
#include "devserver/multipart_parser.h"

#include <QList>
#include <QRegularExpression>

namespace devserver {
namespace {

// A boundary this long makes a delimiter of 74 bytes, of which feed() holds back at most 73
// between chunks.
constexpr qsizetype kMaxBoundary = 70;

// The value of `key` in a "; key=value" parameter list (quoted values unquoted; backslash
// escapes are not allowed, so a quote always ends the value).
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& key, bool& bad) {
    // `bad` can be set while a value is still returned, so callers must look at it first. Names
    // are lowered before the comparison, so `key` must be lower case.
    std::optional<QByteArray> found;
    qsizetype i = header.indexOf(';');
    while (i >= 0 && i < header.size()) {
        ++i;
        while (i < header.size() && header[i] == ' ') ++i;
        const qsizetype eq = header.indexOf('=', i);
        if (eq < 0) {
            // A bare token ("name=...;" ends with ";"): nothing more to read.
            if (header.mid(i).trimmed().isEmpty()) break;
            bad = true;
            return std::nullopt;
        }
        const QByteArray name = header.mid(i, eq - i).trimmed().toLower();
        QByteArray value;
        qsizetype next;
        // The closing quote is found before the next semicolon is looked for, so name="a;b" gives
        // a;b.
        if (eq + 1 < header.size() && header[eq + 1] == '"') {
            const qsizetype close = header.indexOf('"', eq + 2);
            if (close < 0) {
                bad = true;
                return std::nullopt;
            }
            value = header.mid(eq + 2, close - eq - 2);
            next = header.indexOf(';', close + 1);
            if (next < 0 && !header.mid(close + 1).trimmed().isEmpty()) bad = true;
        } else {
            next = header.indexOf(';', eq + 1);
            value = header.mid(eq + 1, next < 0 ? -1 : next - eq - 1).trimmed();
        }
        if (name == key) {
            if (found) {
                bad = true;  // a repeated parameter is ambiguous
                return std::nullopt;
            }
            found = value;
        }
        i = next;
    }
    return found;
}

}  // namespace

std::optional<QByteArray> MultipartParser::boundaryOf(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    if (contentType.left(semicolon).trimmed().toLower() != "multipart/form-data") return std::nullopt;
    bool bad = false;
    const auto boundary = parameter(contentType, "boundary", bad);
    if (bad || !boundary || boundary->isEmpty() || boundary->size() > kMaxBoundary) return std::nullopt;
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned, they fail the second.
    for (const char c : *boundary) {
        // Visible ASCII only; no quote, backslash or separator that would make the line ambiguous.
        if (c <= ' ' || c >= 0x7f || c == '"' || c == '\\' || c == ';' || c == ',') return std::nullopt;
    }
    return boundary;
}

bool MultipartParser::isValidName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z0-9_.\-]{1,64}$)"));
    return pattern.match(name).hasMatch();
}

// The line break before a boundary belongs to the delimiter, so it does not reach the part's
// content.
MultipartParser::MultipartParser(QByteArray boundary, Limits limits) : delimiter_("\r\n--" + boundary), limits_(limits) {}

// Keeps the first error and returns false in every case, so a caller can fail and return in one
// statement.
bool MultipartParser::fail(Error error, QString text) {
    if (state_ != State::failed) {
        state_ = State::failed;
        error_ = error;
        errorText_ = std::move(text);
    }
    return false;
}

// Counts first, so the chunk that crosses the limit is not delivered, though earlier ones were:
// with a limit of 10, the second of two chunks of 6 bytes fails. A limit of 0 or less means none.
// `data` points into pending_, which feed() shortens right after, so onData must copy what it
// keeps.
bool MultipartParser::emitContent(const char* data, qsizetype size) {
    if (size == 0) return true;
    partBytes_ += size;
    const qint64 limit = isFile_ ? limits_.maxFileBytes : limits_.maxFieldBytes;
    if (limit > 0 && partBytes_ > limit) return fail(Error::tooLarge, QStringLiteral("a part is larger than the limit"));
    if (onData) onData(data, size);
    return true;
}

bool MultipartParser::parseHeader(const QByteArray& block) {
    if (++parts_ > limits_.maxParts) return fail(Error::malformed, QStringLiteral("too many parts"));
    MultipartPart part;
    bool disposition = false;
    for (qsizetype i = 0; i < block.size(); ++i) {
        // This has to precede the split below, which turns CR LF into LF and would take a bare LF
        // for a line end as well.
        const bool bareLf = block[i] == '\n' && (i == 0 || block[i - 1] != '\r');
        const bool bareCr = block[i] == '\r' && (i + 1 == block.size() || block[i + 1] != '\n');
        if (bareLf || bareCr)
            return fail(Error::malformed, QStringLiteral("a part header line must end with CR LF"));
    }
    for (const QByteArray& line : QByteArray(block).replace("\r\n", "\n").split('\n')) {
        const QByteArray& text = line;
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0) return fail(Error::malformed, QStringLiteral("malformed part header line"));
        const QByteArray key = text.left(colon).trimmed().toLower();
        const QByteArray value = text.mid(colon + 1).trimmed();
        // Tabs are refused too, while bytes above 0x7f pass, so a UTF-8 file name gets through; c
        // >= 0 exempts those bytes where char is signed.
        for (const char c : value)
            if ((c >= 0 && c < ' ') || c == 0x7f) return fail(Error::malformed, QStringLiteral("control character in a part header"));
        if (key == "content-disposition") {
            if (disposition) return fail(Error::malformed, QStringLiteral("repeated Content-Disposition"));
            disposition = true;
            if (value.left(value.indexOf(';')).trimmed().toLower() != "form-data")
                return fail(Error::malformed, QStringLiteral("a part must be form-data"));
            bool bad = false;
            const auto name = parameter(value, "name", bad);
            const auto fileName = bad ? std::nullopt : parameter(value, "filename", bad);
            if (bad || !name) return fail(Error::malformed, QStringLiteral("malformed Content-Disposition"));
            part.name = QString::fromUtf8(*name);
            if (!isValidName(part.name)) return fail(Error::malformed, QStringLiteral("invalid part name"));
            if (fileName) part.fileName = QString::fromUtf8(*fileName);
        } else if (key == "content-type") {
            part.contentType = value;
        }
    }
    if (!disposition) return fail(Error::malformed, QStringLiteral("a part without Content-Disposition"));
    // An empty file name still makes the part a file, since its presence counts and not its text.
    isFile_ = part.fileName.has_value();
    partBytes_ = 0;
    if (onPart && !onPart(part)) return fail(Error::malformed, QStringLiteral("unexpected part \"%1\"").arg(part.name));
    return true;
}

// True means that nothing is wrong so far, not that the body is complete. Each round either moves
// to another state or returns, to fail or to wait for more bytes.
bool MultipartParser::feed(const char* data, qsizetype size) {
    if (state_ == State::failed) return false;
    pending_.append(data, size);
    for (;;) {
        switch (state_) {
        case State::preamble: {
            // The body opens with the boundary line itself: "--" + boundary + CR LF.
            const QByteArray first = delimiter_.mid(2) + "\r\n";
            // Compares only as much as has arrived, so a wrong opening fails without waiting for
            // the whole line.
            const qsizetype n = std::min(pending_.size(), first.size());
            if (pending_.left(n) != first.left(n)) return fail(Error::malformed, QStringLiteral("the body does not start with the boundary"));
            if (pending_.size() < first.size()) return true;
            pending_.remove(0, first.size());
            state_ = State::header;
            break;
        }
        case State::header: {
            if (pending_.startsWith("\r\n")) return fail(Error::malformed, QStringLiteral("a part without header"));
            const qsizetype end = pending_.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without this test, a header that never ends would be collected without limit.
                if (pending_.size() > limits_.maxHeaderBytes) return fail(Error::malformed, QStringLiteral("a part header is too long"));
                return true;
            }
            if (end > limits_.maxHeaderBytes) return fail(Error::malformed, QStringLiteral("a part header is too long"));
            if (!parseHeader(pending_.left(end))) return false;
            pending_.remove(0, end + 4);
            state_ = State::content;
            break;
        }
        case State::content: {
            const qsizetype at = pending_.indexOf(delimiter_);
            if (at < 0) {
                // Everything but a possible start of the delimiter is content.
                const qsizetype keep = std::min(pending_.size(), delimiter_.size() - 1);
                // For boundary "X" the delimiter has 5 bytes, so of 10 pending bytes without a
                // delimiter 6 go out and 4 wait, in case the next chunk completes one.
                if (!emitContent(pending_.constData(), pending_.size() - keep)) return false;
                pending_.remove(0, pending_.size() - keep);
                return true;
            }
            if (!emitContent(pending_.constData(), at)) return false;
            pending_.remove(0, at + delimiter_.size());
            state_ = State::afterDelimiter;
            break;
        }
        case State::afterDelimiter: {
            // Both endings are two bytes long, so a single byte does not decide yet.
            if (pending_.size() < 2) return true;
            if (pending_.startsWith("\r\n")) {
                pending_.remove(0, 2);
                state_ = State::header;
            } else if (pending_.startsWith("--")) {
                pending_.remove(0, 2);
                state_ = State::closing;
            } else {
                return fail(Error::malformed, QStringLiteral("a boundary line must end with CR LF or \"--\""));
            }
            break;
        }
        case State::closing: {
            const qsizetype n = std::min<qsizetype>(pending_.size(), 2);
            // A single byte is tested as it arrives: a CR waits for its LF, and anything else
            // fails at once.
            if (pending_.left(n) != QByteArray("\r\n").left(n)) return fail(Error::malformed, QStringLiteral("bytes after the closing boundary"));
            if (pending_.size() < 2) return true;
            pending_.remove(0, 2);
            state_ = State::done;
            break;
        }
        case State::done:
            if (!pending_.isEmpty()) return fail(Error::malformed, QStringLiteral("bytes after the closing boundary"));
            return true;
        case State::failed:
            return false;
        }
    }
}

// A body cut off after the closing "--", without its CR LF, fails here as well, as does one with
// no bytes at all.
bool MultipartParser::finish() {
    if (state_ == State::failed) return false;
    if (state_ != State::done) return fail(Error::malformed, QStringLiteral("the body does not end with the closing boundary"));
    return true;
}

}  // namespace devserver
