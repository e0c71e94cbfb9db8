// The gallery program shared by the design package and the app's components: light and dark
// side by side. --page NAME shows one page (default: the first), --theme light|dark|both, --grab
// FILE writes the page to a PNG and exits.
#include "ui/zyn_design/gallery/gallery_pages.h"

#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>
#include <QScreen>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace zyn::gallery {

// Returns the exit code: 2 for an unknown page or theme, 1 when --grab cannot save its file,
// otherwise the event loop's own result. --help and bad options end the process inside
// parser.process().
int runGallery(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The design package's components"));
    parser.addHelpOption();
    // Reading the names here builds the page table, so pages registered before this call also
    // appear in the help text.
    parser.addOption({QStringLiteral("page"), QStringLiteral("Page to show: ") + pageNames().join(", "),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light, dark or both (default)"), QStringLiteral("theme"),
                      QStringLiteral("both")});
    parser.addOption({QStringLiteral("grab"), QStringLiteral("Write the page to a PNG file and exit"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("grab-screen"),
                      QStringLiteral("Show the page as a real window and write what the screen shows of it after the given "
                                     "milliseconds (--after) to a PNG file"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("after"), QStringLiteral("Milliseconds before --grab-screen"), QStringLiteral("ms"),
                      QStringLiteral("3000")});
    parser.addOption({QStringLiteral("crop"), QStringLiteral("Part of the page --grab writes: x,y,width,height"),
                      QStringLiteral("rect")});
    parser.addOption({QStringLiteral("zoom"), QStringLiteral("Whole-number enlargement of the --grab picture (pixels kept sharp)"),
                      QStringLiteral("factor"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("scroll"),
                      QStringLiteral("Scroll offset the page's scroll views jump to once shown (to look at a header "
                                     "part-way collapsed)"),
                      QStringLiteral("px")});
    parser.process(app);
    // Names come out of a std::map, so the default page is the first in sorted order, not the
    // first one registered.
    const QString page = parser.isSet("page") ? parser.value("page") : pageNames().first();
    const QString theme = parser.value("theme");
    // Stays null for an unknown theme as well as an unknown page, so one check below handles both.
    QWidget* window = nullptr;
    if (theme == "both") window = buildSideBySide(page);
    else if (theme == "light" || theme == "dark") window = buildPage(page, theme == "dark");
    if (!window) {
        QTextStream(stderr) << "Unknown page or theme: " << page << " " << theme << "\n"
                            << "Pages: " << pageNames().join(", ") << "\n";
        return 2;
    }
    window->setWindowTitle(QStringLiteral("Zyn design gallery: ") + page);
    // The page's own size (adjustSize would cap it at two thirds of the screen).
    window->resize(window->sizeHint());
    if (parser.isSet("scroll")) {
        const double offset = parser.value("scroll").toDouble();
        // Waits for the window to be shown and laid out, and still runs ahead of the grab at 500
        // ms. With `window` as context, the call is dropped if the window is destroyed.
        QTimer::singleShot(100, window, [window, offset] {
            for (auto* view : window->findChildren<kit::sliver::SliverScrollView*>()) view->viewport().jumpTo(offset);
        });
    }
    // Returns from inside this branch, so --grab wins when --grab-screen is given too.
    if (parser.isSet("grab")) {
        // Grabbed once the page's entry animations (tooltips fading in) have run.
        window->show();
        int status = 0;
        // Capturing locals by reference works because exec() below runs this callback before the
        // function returns.
        QTimer::singleShot(500, [&] {
            QImage picture = window->grab().toImage();
            const QStringList crop = parser.value("crop").split(',');
            // A crop without exactly four parts is ignored and the whole page is kept. It is cut
            // before zooming, so its numbers are unzoomed image pixels: 10,10,40,20 at zoom 3
            // gives a 120 by 60 picture.
            if (crop.size() == 4) picture = picture.copy(crop[0].toInt(), crop[1].toInt(), crop[2].toInt(), crop[3].toInt());
            // toInt() gives 0 for text that is not a number, and max() turns that and negative
            // values into 1, meaning no enlargement.
            const int zoom = std::max(1, parser.value("zoom").toInt());
            if (zoom > 1) picture = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!picture.save(parser.value("grab"))) {
                QTextStream(stderr) << "Cannot write " << parser.value("grab") << "\n";
                status = 1;
            }
            // Runs after a failed save too; without it the program would go on waiting with the
            // window open.
            QApplication::quit();
        });
        QApplication::exec();
        return status;
    }
    window->show();
    if (parser.isSet("grab-screen")) {
        QTimer::singleShot(parser.value("after").toInt(), [&] {
            // Takes the pixels shown on the screen, whereas grab() above has the widgets render
            // themselves again.
            const QPixmap shot = window->screen()->grabWindow(window->winId());
            if (!shot.save(parser.value("grab-screen"))) QTextStream(stderr) << "Cannot write the screen grab\n";
            QApplication::quit();
        });
    }
    return QApplication::exec();
}

}  // namespace zyn::gallery
