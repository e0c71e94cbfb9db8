#pragma once

// What the editor views' benchmarks share: the widgets application, a typed key as the window
// system delivers it (ShortcutOverride, then the press), and the QTextDocument reference's typed
// character and scroll through.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace quillane::bench {

// A QApplication on the offscreen platform (once per process).
inline void ensureWidgets(const char* programName) {
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qstrncpy(name, programName, sizeof name);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

inline void sendKey(QWidget* target, int key, const QString& text) {
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// Each iteration types an "x" into the middle of block `blockNumber` of a laid-out document and
// paints that block's rect.
inline void textDocumentTypedCharacterLoop(benchmark::State& state, QTextDocument& document, int blockNumber) {
    const QTextBlock block = document.findBlockByNumber(blockNumber);
    QTextCursor cursor(&document);
    cursor.setPosition(block.position() + block.length() / 2);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        const QRectF rect = document.documentLayout()->blockBoundingRect(cursor.block());
        QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(-rect.topLeft());
        document.drawContents(&painter, rect);
        benchmark::DoNotOptimize(image.bits());
    }
}

// Paints the whole document once, 600 high at a time, as a scroll through does.
inline void scrollThrough(QTextDocument& document, qreal width) {
    QImage image(int(width), 600, QImage::Format_ARGB32_Premultiplied);
    for (qreal y = 0; y < document.size().height(); y += 600) {
        QPainter painter(&image);
        painter.translate(0, -y);
        document.drawContents(&painter, QRectF(0, y, width, 600));
    }
}

}  // namespace quillane::bench
