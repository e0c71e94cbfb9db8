// The reference program of app_shell_bench: a bare Qt Widgets window, 1280 × 720 and frameless,
// holding one card with a title, as the application's home shows its Inbox. It writes
// "painted" on its standard output once the card has been painted, then runs until it is ended.
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cstdio>

namespace {

class Card final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(outline, QColor(0xFA, 0xFA, 0xFC));
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor(0x26, 0x25, 0x3B));
        painter.drawText(QRect(0, 24, width(), 32), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Inbox"));
        if (!painted_) {
            painted_ = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool painted_ = false;
};

class Window final : public QWidget {
public:
    Window() {
        setWindowFlag(Qt::FramelessWindowHint);
        resize(1280, 720);
        auto* card = new Card(this);
        card->setGeometry(270, 10, 1000, 700);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xEE, 0xEE, 0xF4)); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.show();
    return app.exec();
}
