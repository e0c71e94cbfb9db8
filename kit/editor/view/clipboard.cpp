/*
 * Turns Ctrl+C, X, V and A into editor operations that exchange plain text with a Clipboard. Copy
 * and cut gather the selected part of each node through selectedPlainText, while paste goes the
 * other way, replaying the text line by line through the common operations. An action passes on
 * keys that are not its own and halts on its own key even when there was nothing to do.
 */
#include "kit/editor/view/clipboard.h"

#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/component_builder.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kit::editor {

std::unique_ptr<QMimeData> SystemClipboard::read() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    // The system clipboard keeps ownership of its data, so the caller gets a copy, format by
    // format, that it can own and that outlives later clipboard changes.
    for (const QString& format : data->formats()) copy->setData(format, data->data(format));
    return copy;
}

// QClipboard takes ownership of the pointer, hence the release().
void SystemClipboard::write(std::unique_ptr<QMimeData> data) { QGuiApplication::clipboard()->setMimeData(data.release()); }

QString selectedPlainText(EditorViewContext& context) {
    const auto& selection = context.composer.selection();
    if (!selection || selection->isCollapsed()) return {};
    const DocumentRange range{selection->base, selection->extent};
    QStringList parts;
    for (const auto& node : context.document.nodesInside(selection->base, selection->extent)) {
        const auto part = nodeSelectionWithin(context.document, range, *node);
        if (!part) continue;
        // A node without copyable content adds no part, and so no blank line either.
        if (const auto text = node->copyContent(*part)) parts << *text;
    }
    return parts.join(QLatin1Char('\n'));
}

namespace {

using EI = ExecutionInstruction;

bool isCtrl(const KeyEvent& e, int key) { return e.isDownOrRepeat() && e.key == key && e.hasExactly(Qt::ControlModifier); }

void copyTo(Clipboard& clipboard, const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    clipboard.write(std::move(data));
}

}  // namespace

std::vector<KeyboardAction> clipboardKeyboardActions(std::shared_ptr<Clipboard> clipboard) {
    auto copy = [clipboard](EditorViewContext& context, const KeyEvent& e) {
        if (!isCtrl(e, Qt::Key_C)) return EI::continueExecution;
        const QString text = selectedPlainText(context);
        if (!text.isEmpty()) copyTo(*clipboard, text);
        return EI::haltExecution;
    };
    auto cut = [clipboard](EditorViewContext& context, const KeyEvent& e) {
        if (!isCtrl(e, Qt::Key_X)) return EI::continueExecution;
        const QString text = selectedPlainText(context);
        // Without text to copy, cut stops before the delete request, so nothing is removed that
        // did not reach the clipboard.
        if (text.isEmpty()) return EI::haltExecution;
        copyTo(*clipboard, text);
        context.editor.execute(std::make_shared<const DeleteSelectionRequest>(TextAffinity::upstream));
        return EI::haltExecution;
    };
    auto paste = [clipboard](EditorViewContext& context, const KeyEvent& e) {
        if (!isCtrl(e, Qt::Key_V)) return EI::continueExecution;
        const auto data = clipboard->read();
        if (!data || !data->hasText() || !context.composer.selection()) return EI::haltExecution;
        QString text = data->text();
        // Windows line breaks become single ones first, so that no stray carriage return is left
        // at the end of a line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // The break goes before every line but the first: "a\n\nb" inserts a, splits, inserts
            // an empty line, splits, and inserts b. Text without breaks stays in the current
            // block.
            if (i > 0) context.commonOps.insertBlockLevelNewline();
            context.commonOps.insertPlainText(lines[i]);
        }
        return EI::haltExecution;
    };
    auto selectAll = [](EditorViewContext& context, const KeyEvent& e) {
        if (!isCtrl(e, Qt::Key_A)) return EI::continueExecution;
        context.commonOps.selectAll();
        return EI::haltExecution;
    };
    return {copy, cut, paste, selectAll};
}

}  // namespace kit::editor
