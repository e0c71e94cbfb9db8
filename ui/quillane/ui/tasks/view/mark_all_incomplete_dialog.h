#pragma once

// "Mark all incomplete?": the modal that guards marking every task of a list incomplete. Its
// primary "Mark all incomplete" (focused when it opens), Enter or Space confirm; "Cancel", Escape
// or a click beside it cancel. The dialog closes, then the chosen callback runs.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quillane {

class MarkAllIncompleteDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "markAllIncompleteDialog";
    static constexpr const char* kPrimaryKey = "mark_all_incomplete_dialog_primary_action";
    static constexpr const char* kSecondaryKey = "mark_all_incomplete_dialog_secondary_action";

    static QCoro::Task<> show(QPointer<QWidget> context, std::function<void()> onCancel, std::function<void()> onConfirm);

    explicit MarkAllIncompleteDialog(QWidget* parent = nullptr);
    QWidget* confirmButton() const;
    QWidget* cancelButton() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* dialog_ = nullptr;
};

}  // namespace quillane
