/*
 * Finds the first modal dialog under a window that still takes the mouse; one counts as closing
 * when it or an ancestor lets mouse events through.
 */
#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

namespace quillane::testing {

zyn::ModalDialog* openModalDialog(QWidget& window) {
    for (auto* d : window.findChildren<zyn::ModalDialog*>()) {
        bool closing = false;
        for (const QWidget* w = d; w; w = w->parentWidget()) closing = closing || w->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (!closing) return d;
    }
    return nullptr;
}

}  // namespace quillane::testing
