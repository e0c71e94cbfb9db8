#pragma once

#include "kit/editor/input/keyboard_action.h"

#include <QMimeData>

#include <memory>
#include <vector>

namespace kit::editor {

// Where copy, cut and paste go; the system clipboard by default, a test's own otherwise.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's data, or null when it is empty.
    virtual std::unique_ptr<QMimeData> read() const = 0;
    virtual void write(std::unique_ptr<QMimeData> data) = 0;
};

class SystemClipboard final : public Clipboard {
public:
    std::unique_ptr<QMimeData> read() const override;
    void write(std::unique_ptr<QMimeData> data) override;
};

// The selection's plain text: each node's copy joined by line breaks.
QString selectedPlainText(EditorViewContext& context);

// Ctrl+C, Ctrl+X, Ctrl+V (plain text; each line break of the pasted text splits the block) and
// Ctrl+A (the whole document), on `clipboard`.
std::vector<KeyboardAction> clipboardKeyboardActions(std::shared_ptr<Clipboard> clipboard);

}  // namespace kit::editor
