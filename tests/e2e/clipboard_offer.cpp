// Plays another program that copied something: owns the desktop clipboard with the formats given
// as "<MIME type>=<file>" arguments (each format's bytes read from its file), prints "OFFERED"
// once it owns it, and runs until it loses the clipboard or is ended.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto* data = new QMimeData;
    for (const QString& argument : app.arguments().mid(1)) {
        const qsizetype split = argument.indexOf(QLatin1Char('='));
        if (split <= 0) {
            std::fprintf(stderr, "not <MIME type>=<file>: %s\n", qPrintable(argument));
            return 2;
        }
        QFile file(argument.mid(split + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        data->setData(argument.left(split), file.readAll());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) return 3;
    QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
        if (!clipboard->ownsClipboard()) QCoreApplication::exit(0);
    });
    std::printf("OFFERED\n");
    std::fflush(stdout);
    return app.exec();
}
