// zyn-design-gallery: every family of the design package's components, light and dark side by
// side. --page NAME shows one page (default: the first), --theme light|dark|both, --grab FILE
// writes the page to a PNG and exits.
#include "ui/zyn_design/gallery/gallery_pages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The design package's components"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"), QStringLiteral("Page to show: ") + zyn::gallery::pageNames().join(", "),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light, dark or both (default)"), QStringLiteral("theme"),
                      QStringLiteral("both")});
    parser.addOption({QStringLiteral("grab"), QStringLiteral("Write the page to a PNG file and exit"), QStringLiteral("file")});
    parser.process(app);
    const QString page = parser.isSet("page") ? parser.value("page") : zyn::gallery::pageNames().first();
    const QString theme = parser.value("theme");
    QWidget* window = nullptr;
    if (theme == "both") window = zyn::gallery::buildSideBySide(page);
    else if (theme == "light" || theme == "dark") window = zyn::gallery::buildPage(page, theme == "dark");
    if (!window) {
        QTextStream(stderr) << "Unknown page or theme: " << page << " " << theme << "\n"
                            << "Pages: " << zyn::gallery::pageNames().join(", ") << "\n";
        return 2;
    }
    window->setWindowTitle(QStringLiteral("Zyn design gallery: ") + page);
    // The page's own size (adjustSize would cap it at two thirds of the screen).
    window->resize(window->sizeHint());
    if (parser.isSet("grab")) {
        // Grabbed once the page's entry animations (tooltips fading in) have run.
        window->show();
        int status = 0;
        QTimer::singleShot(500, [&] {
            if (!window->grab().save(parser.value("grab"))) {
                QTextStream(stderr) << "Cannot write " << parser.value("grab") << "\n";
                status = 1;
            }
            QApplication::quit();
        });
        QApplication::exec();
        return status;
    }
    window->show();
    return QApplication::exec();
}
