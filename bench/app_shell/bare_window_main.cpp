// The reference program of app_shell_bench: a bare Qt Widgets window, 1280 × 720 and frameless,
// holding one card with a title, as the application's home shows its Inbox. It writes
// "painted" on its standard output once the card has been painted, then runs until it is ended.
// With "--list N" the window is a QListView of N task titles behind a QSortFilterProxyModel (as a
// plain Qt program would show a list of tasks), and "painted" follows the list's first paint.
// With "--text N" the window is a QTextEdit holding N lines "Task line 1" to "Task line N" (as a
// plain Qt program would hold a list body's task lines as text), "painted" after its first paint;
// with "--caret-line L" beside it, the caret stands at the end of line L with the keyboard; with
// "--steady-caret" the caret does not blink (a blink is a frame no input asked for).
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <cstdio>

namespace {

// Writes "painted" on standard output at the first paint.
void sayPaintedOnce(bool& painted) {
    if (painted) return;
    painted = true;
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
}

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
        sayPaintedOnce(painted_);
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

class PaintedList final : public QListView {
public:
    using QListView::QListView;

protected:
    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (model() && model()->rowCount() > 0) sayPaintedOnce(painted_);
    }

private:
    bool painted_ = false;
};

class PaintedText final : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTextEdit::paintEvent(event);
        sayPaintedOnce(painted_);
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--list")); at > 0 && at + 1 < arguments.size()) {
        const int rows = arguments[at + 1].toInt();
        static const QStringList words{"buy", "milk", "call", "the", "plumber", "about", "kitchen", "sink", "review", "draft"};
        QStandardItemModel titles;
        for (int i = 0; i < rows; ++i) {
            const QString title = QStringLiteral("Task %1 %2 %3").arg(rows - i).arg(words[i % words.size()], words[(i / 7) % words.size()]);
            titles.appendRow(new QStandardItem(title));
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&titles);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        PaintedList list;
        list.setWindowFlag(Qt::FramelessWindowHint);
        list.setUniformItemSizes(true);
        list.setModel(&proxy);
        list.resize(1280, 720);
        list.show();
        return app.exec();
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--text")); at > 0 && at + 1 < arguments.size()) {
        const int lines = arguments[at + 1].toInt();
        QStringList text;
        for (int i = 0; i < lines; ++i) text << QStringLiteral("Task line %1").arg(i + 1);
        if (arguments.contains(QStringLiteral("--steady-caret"))) QApplication::setCursorFlashTime(0);
        PaintedText edit;
        edit.setWindowFlag(Qt::FramelessWindowHint);
        edit.setPlainText(text.join(u'\n'));
        edit.resize(1280, 720);
        // "--caret-line L": the caret at the end of line L (1 for the first), in view, with the
        // keyboard, as a user leaves it before typing there.
        if (const qsizetype caret = arguments.indexOf(QStringLiteral("--caret-line")); caret > 0 && caret + 1 < arguments.size()) {
            QTextCursor cursor(edit.document()->findBlockByNumber(arguments[caret + 1].toInt() - 1));
            cursor.movePosition(QTextCursor::EndOfBlock);
            edit.setTextCursor(cursor);
        }
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        edit.ensureCursorVisible();
        return app.exec();
    }
    Window window;
    window.show();
    return app.exec();
}
