/*
 * Turns licence text files into a stream of entries, one table row per turn of the event loop. A
 * source call places its rows and handlers in a shared Reading, and step() posts itself again
 * after each entry until the rows run out or a file cannot be opened. Each file's text is split
 * into paragraphs before its entry is handed over. The bundled registry is the same reader over a
 * fixed table of Qt resources.
 */
#include "ui/quillane/ui/licenses/license_registry.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper sits at global scope and is
// called from within quillane.
static void initLicenseResources() { Q_INIT_RESOURCE(licenses); }

namespace quillane {

namespace {

QString resource(const char* name) { return QStringLiteral(":/licenses/texts/") + QString::fromUtf8(name); }

struct Reading {
    std::vector<LicenseTextFiles> rows;
    // Index of the row to deliver next; once it equals rows.size() the end is due, so an empty
    // table reports done on its first turn.
    std::size_t next = 0;
    LicenseStreamHandlers handlers;
};

// Delivers the next entry (or the end) and schedules the one after it.
void step(QPointer<QObject> context, std::shared_ptr<Reading> reading) {
    QTimer::singleShot(0, context.data(), [context, reading] {
        // An entry handler may delete the context, and the step posted after it then has no
        // receiver; this check stops the chain there.
        if (!context) return;
        if (reading->next == reading->rows.size()) {
            if (reading->handlers.done) reading->handlers.done();
            return;
        }
        const LicenseTextFiles& row = reading->rows[reading->next++];
        LicenseEntry entry;
        entry.packages = row.packages;
        for (const QString& path : row.files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                if (reading->handlers.failed) reading->handlers.failed(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
                // Returning without another step() ends the stream, and paragraphs already read
                // from this row's earlier files are dropped with the local entry.
                return;
            }
            entry.paragraphs += licenseParagraphs(QString::fromUtf8(file.readAll()));
        }
        if (reading->handlers.entry) reading->handlers.entry(std::move(entry));
        step(context, reading);
    });
}

}  // namespace

const std::vector<LicenseTextFiles>& bundledLicenseFiles() {
    static const std::vector<LicenseTextFiles> rows = [] {
        // The resources are registered before a caller can get hold of the paths; the static makes
        // this happen once.
        initLicenseResources();
        return std::vector<LicenseTextFiles>{
            {{QStringLiteral("Qt")}, {resource("qt.txt"), resource("lgpl-3.txt")}},
            {{QStringLiteral("QCoro")}, {resource("qcoro.txt")}},
            {{QStringLiteral("SQLite")}, {resource("sqlite.txt")}},
            {{QStringLiteral("PCRE2")}, {resource("pcre2.txt")}},
            {{QStringLiteral("protobuf")}, {resource("protobuf.txt")}},
            {{QStringLiteral("nlohmann-json")}, {resource("nlohmann-json.txt")}},
            {{QStringLiteral("libgumbo")}, {resource("gumbo.txt"), resource("apache-2.0.txt")}},
            {{QStringLiteral("libpulse")}, {resource("libpulse.txt"), resource("lgpl-2.1.txt")}},
            {{QStringLiteral("xkbcommon")}, {resource("xkbcommon.txt")}},
            {{QStringLiteral("Inter")}, {resource("inter.txt")}},
            {{QStringLiteral("Noto Color Emoji")}, {resource("noto-color-emoji.txt")}},
        };
    }();
    return rows;
}

QStringList licenseParagraphs(const QString& text) {
    // A field of a Debian copyright file ("License: MIT", unindented) starts a line of its own.
    static const QRegularExpression field(QStringLiteral("^[A-Z][A-Za-z-]*:( |$)"));
    QStringList paragraphs;
    QString run;
    auto close = [&] {
        if (!run.isEmpty()) paragraphs << run;
        run.clear();
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Those files also mark an empty line inside a field with a lone ".".
        if (trimmed.isEmpty() || trimmed == QLatin1String(".")) {
            close();
            continue;
        }
        if (!run.isEmpty()) run += field.match(line).hasMatch() ? QLatin1Char('\n') : QLatin1Char(' ');
        run += trimmed;
    }
    close();
    return paragraphs;
}

LicenseSource licenseSourceFromFiles(std::vector<LicenseTextFiles> rows) {
    return [rows = std::move(rows)](QObject* context, LicenseStreamHandlers handlers) {
        auto reading = std::make_shared<Reading>();
        // Copied, not moved, so that the same source can be called again and read from its first
        // row.
        reading->rows = rows;
        reading->handlers = std::move(handlers);
        step(context, reading);
    };
}

LicenseSource bundledLicenses() { return licenseSourceFromFiles(bundledLicenseFiles()); }

}  // namespace quillane
