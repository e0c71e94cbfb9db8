#pragma once

// A themed window on a fake clock for the confirmation tests, with the "Don't show this again"
// choices kept in memory and the open dialog found.

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace quillane::testing {

// The open dialog of a kind in `window` (one closed before still fades out, taking no input).
template <class Dialog>
Dialog* shownDialogIn(QWidget& window) {
    for (Dialog* d : window.findChildren<Dialog*>(Dialog::kObjectName)) {
        bool closing = false;
        for (const QWidget* w = d; w; w = w->parentWidget()) closing = closing || w->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (!closing) return d;
    }
    return nullptr;
}

class ConfirmationDialogFixture : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    DialogSet suppressed;

    void SetUp() override {
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The fade-outs of closed dialogs end before the window goes.
    void TearDown() override { clock.elapse(std::chrono::seconds(2)); }
    ConfirmationDialog::Services services() {
        ConfirmationDialog::Services s;
        s.suppressedDialogs = [this]() -> QCoro::Task<DialogSet> { co_return suppressed; };
        s.suppressDialog = [this](DoNotShowAgainDialogType type) -> QCoro::Task<> {
            if (std::find(suppressed.begin(), suppressed.end(), type) == suppressed.end()) suppressed.push_back(type);
            co_return;
        };
        return s;
    }
    // The open dialog.
    ConfirmationDialog* shown() { return shownDialogIn<ConfirmationDialog>(window); }
};

}  // namespace quillane::testing
