#pragma once

#include "ui/zyn_clipboard/data_format.h"

#include <QByteArray>

namespace zyn {

// The conversions between channel values and format values. Text decoders fail with
// kit::FormatException "Unsupported value type: <type>" on data of another kind; URI decoders
// answer null for text that is not the URI they expect.
std::optional<QString> fromSystemUtf8(const panecraft::Value& data);
std::optional<QString> fromSystemUtf16NullTerminated(const panecraft::Value& data);
// This desktop's "text/html": UTF-16 when the bytes begin with a byte-order mark (FF FE or
// FE FF, as some browsers offer it), else UTF-8.
std::optional<QString> htmlFromSystem(const panecraft::Value& data);
QString htmlToSystem(const QString& html);
// The same as UTF-8 bytes, converted once (a clipboard's HTML can be megabytes).
std::string htmlToSystemUtf8(const QString& html);
QByteArray htmlToSystemUtf8Bytes(const QString& html);
// The same as a text value that shares those bytes.
panecraft::Value htmlToSystemValue(const QString& html);
std::optional<QUrl> fileUriFromString(const panecraft::Value& data);
QString fileUriToString(const QUrl& uri);
std::optional<NamedUri> namedUriFromSystem(const panecraft::Value& data, const QString& format);
QString namedUriToSystem(const NamedUri& uri);
std::optional<NamedUri> macosNamedUriFromSystem(const panecraft::Value& text, const panecraft::Value& name, const QString& format);
panecraft::Value macosNamedUriToSystem(const NamedUri& uri, const QString& format);
// Microsoft's clipboard HTML layout ("HTML Format").
QByteArray windowsHtmlToSystem(const QString& html);
// Reads the fragment of that layout; a missing, malformed, reversed or out-of-range offset is
// a format error.
QString windowsHtmlFromSystem(const panecraft::Value& data);

// The type name the text decoders report.
QString channelTypeName(const panecraft::Value& value);

}  // namespace zyn
