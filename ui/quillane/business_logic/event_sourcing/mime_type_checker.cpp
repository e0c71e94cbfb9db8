/*
 * Finds a file's MIME type in two stages: its first bytes are compared with a table of signatures
 * and, when none fits, its extension is looked up in Qt's MIME database. The first table row that
 * fits wins, so a general row such as plain "ftyp" must stay below the specific ones.
 */
#include "ui/quillane/business_logic/event_sourcing/mime_type_checker.h"

#include <QFile>
#include <QMimeDatabase>

#include <string_view>

namespace quillane {

namespace {

// One signature: these bytes at this offset of the header.
struct Magic {
    // Offset plus length must stay within headerLength for call() to find a match: "ftypheic" at 4
    // ends exactly at 12.
    int offset;
    // The sv literals keep zero bytes, so "II*\0" is four bytes long, not three.
    std::string_view bytes;
    const char* mime;
};

using namespace std::string_view_literals;

// Longer and more specific signatures first: a RIFF or ftyp container is told by its brand.
constexpr Magic kMagics[] = {
    {0, "%PDF"sv, "application/pdf"},
    {0, "%!"sv, "application/postscript"},
    {8, "AIFF"sv, "audio/x-aiff"},
    {0, "fLaC"sv, "audio/x-flac"},
    {8, "WAVE"sv, "audio/x-wav"},
    {8, "WEBP"sv, "image/webp"},
    {0, "GIF87a"sv, "image/gif"},
    {0, "GIF89a"sv, "image/gif"},
    {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    {0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    {0, "II*\0"sv, "image/tiff"},
    {0, "MM\0*"sv, "image/tiff"},
    {0, "\xFF\xF1"sv, "audio/aac"},
    {0, "\xFF\xF9"sv, "audio/aac"},
    {0, "\x1A\x45\xDF\xA3"sv, "audio/webm"},
    {0, "ID3"sv, "audio/mpeg"},
    {0, "\xFF\xFB"sv, "audio/mpeg"},
    {0, "OggS"sv, "audio/ogg"},
    {4, "ftyp3gp"sv, "video/3gpp"},
    {4, "ftypM4A "sv, "audio/mp4"},
    {4, "ftypheic"sv, "image/heic"},
    {4, "ftypqt  "sv, "video/quicktime"},
    {4, "ftyp"sv, "video/mp4"},
    {0, "glTF"sv, "model/gltf-binary"},
    {0, "PK\x03\x04"sv, "application/zip"},
};

}  // namespace

std::optional<QString> MimeTypeChecker::byMagicNumbers(const QByteArray& header) {
    const std::string_view bytes(header.constData(), std::size_t(header.size()));
    for (const auto& magic : kMagics) {
        // The length is tested first because substr() throws for a start past the end, as offset 8
        // would be in a 3-byte header.
        if (bytes.size() >= std::size_t(magic.offset) + magic.bytes.size() &&
            bytes.substr(std::size_t(magic.offset), magic.bytes.size()) == magic.bytes) {
            return QString::fromLatin1(magic.mime);
        }
    }
    return std::nullopt;
}

std::optional<QString> MimeTypeChecker::byExtension(const QString& path) {
    const auto dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1) return std::nullopt;
    const QString extension = path.mid(dot + 1).toLower();
    // The last dot can belong to a folder: "a.b/file" yields "b/file", which is no extension.
    if (extension.contains(QLatin1Char('/'))) return std::nullopt;
    // Only the extension counts, not the real file name: "Photo.JPG" is looked up as "file.jpg".
    const auto types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty()) return std::nullopt;
    return types.first().name();
}

QCoro::Task<std::optional<QString>> MimeTypeChecker::call(QString path, std::optional<QByteArray> bytes) const {
    QByteArray header;
    if (bytes) {
        header = bytes->left(headerLength);
    } else {
        QFile file(path);
        // A file that does not open leaves the header empty; no signature fits then, and the
        // extension decides.
        if (file.open(QIODevice::ReadOnly)) header = file.read(headerLength);
    }
    if (auto found = byMagicNumbers(header)) co_return found;
    co_return byExtension(path);
}

}  // namespace quillane
