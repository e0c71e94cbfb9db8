#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace devserver {

// One part of a multipart/form-data body as its header names it.
struct MultipartPart {
    QString name;
    std::optional<QString> fileName;  // as sent, never used as a path
    QByteArray contentType;           // empty when the part has none
};

// A streaming reader of a multipart/form-data body: bytes go in as they arrive, each part's
// header and content come out through the callbacks, and only a part's header (bounded) and a
// delimiter's length of content are ever held. The body must start with the first boundary
// line and end with the closing boundary line and nothing after it.
class MultipartParser {
public:
    struct Limits {
        qsizetype maxParts = 8;
        qsizetype maxHeaderBytes = 8 * 1024;  // one part's header block
        qint64 maxFileBytes = 0;              // content of a part with a filename; 0: no limit
        qint64 maxFieldBytes = 64 * 1024;     // content of a part without one
    };
    enum class Error { none, malformed, tooLarge };

    // The boundary of a "multipart/form-data; boundary=..." Content-Type (quoted or not), when
    // it is one and the boundary is 1 to 70 visible characters without quotes or separators.
    static std::optional<QByteArray> boundaryOf(const QByteArray& contentType);
    // Form-field names: 1 to 64 of letters, digits, "_", "-" and ".".
    static bool isValidName(const QString& name);

    MultipartParser(QByteArray boundary, Limits limits);

    // Called once per part, after its header; false stops the parse as malformed.
    std::function<bool(const MultipartPart&)> onPart;
    // The part's content, in order, in pieces.
    std::function<void(const char* data, qsizetype size)> onData;

    // False once the body is found bad (error() says how); later input is ignored.
    bool feed(const char* data, qsizetype size);
    // Whether the body ended exactly after its closing boundary line.
    bool finish();

    Error error() const { return error_; }
    const QString& errorText() const { return errorText_; }
    qsizetype partCount() const { return parts_; }

private:
    enum class State { preamble, header, content, afterDelimiter, closing, done, failed };
    bool fail(Error error, QString text);
    bool parseHeader(const QByteArray& block);
    bool emitContent(const char* data, qsizetype size);

    QByteArray delimiter_;  // "\r\n--" + boundary
    Limits limits_;
    State state_ = State::preamble;
    QByteArray pending_;  // bytes not yet decided (a header block, or a possible delimiter's start)
    qint64 partBytes_ = 0;
    bool isFile_ = false;
    qsizetype parts_ = 0;
    Error error_ = Error::none;
    QString errorText_;
};

}  // namespace devserver
