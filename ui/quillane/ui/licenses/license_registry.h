#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quillane {

// One licence as the registry delivers it: the packages it covers and its paragraphs.
struct LicenseEntry {
    QStringList packages;
    QStringList paragraphs;
    bool operator==(const LicenseEntry&) const = default;
};

// What a reader of the registry hears: each entry in order, then the end or a failure (after
// which nothing more comes).
struct LicenseStreamHandlers {
    std::function<void(LicenseEntry)> entry;
    std::function<void()> done;
    std::function<void(QString)> failed;
};

// Starts reading; every call reaches its handlers later from the event loop (never from inside
// the call) and only while `context` lives.
using LicenseSource = std::function<void(QObject* context, LicenseStreamHandlers handlers)>;

// A registry row: the packages and the resource files whose texts make its paragraphs.
struct LicenseTextFiles {
    QStringList packages;
    QStringList files;
};

// The components this build links and ships, with their licence texts (resources under
// ":/licenses/texts").
const std::vector<LicenseTextFiles>& bundledLicenseFiles();

// The paragraphs of a text: the runs of lines between blank lines (or lines of a lone "."), each
// run's lines trimmed and joined by one space, except that an unindented "Field:" line starts a
// new line.
QStringList licenseParagraphs(const QString& text);

// Reads `rows` one entry per turn of the event loop; a file that cannot be read fails the stream.
LicenseSource licenseSourceFromFiles(std::vector<LicenseTextFiles> rows);

// The registry of this build.
LicenseSource bundledLicenses();

}  // namespace quillane
