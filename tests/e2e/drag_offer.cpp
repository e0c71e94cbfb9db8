// Plays another program that drags files out of its window: a small window at the place given
// ("--at X,Y"), showing the names of the files given as arguments; a mouse drag that starts in it
// drags those files (their file addresses, for copying). Prints "OFFER READY" once the window is
// shown and "OFFER DROPPED <copy|move|none>" when a drag ends.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

class Offer final : public QLabel {
public:
    explicit Offer(QList<QUrl> files) : files_(std::move(files)) {
        QStringList names;
        for (const QUrl& file : files_) names << file.fileName();
        setText(names.join(QLatin1Char('\n')));
        setAlignment(Qt::AlignCenter);
        setWindowTitle(QStringLiteral("Quillane drag offer"));
        resize(200, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressedAt_ || (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        pressedAt_.reset();
        auto* data = new QMimeData;
        data->setUrls(files_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        const char* name = done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "none";
        std::printf("OFFER DROPPED %s\n", name);
        std::fflush(stdout);
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressedAt_.reset(); }

private:
    QList<QUrl> files_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QPoint at(0, 0);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--at")) {
        const QStringList xy = arguments[1].split(QLatin1Char(','));
        if (xy.size() == 2) at = QPoint(xy[0].toInt(), xy[1].toInt());
        arguments = arguments.mid(2);
    }
    QList<QUrl> files;
    for (const QString& path : arguments) {
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "not a file: %s\n", qPrintable(path));
            return 2;
        }
        files << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: quillane_drag_offer [--at X,Y] FILE...\n");
        return 2;
    }
    Offer offer(files);
    offer.move(at);
    offer.show();
    QTimer::singleShot(0, &offer, [] {
        std::printf("OFFER READY\n");
        std::fflush(stdout);
    });
    return app.exec();
}
