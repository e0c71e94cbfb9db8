#pragma once

// A title that edits in place: drawn as text (the hint while empty) until an edit is requested,
// then a frameless line field. An edit commits once, on Enter (or numpad Enter) or a press
// outside the field; Escape dismisses it and restores the text. Losing focus for any other
// reason (the window going inactive) neither commits nor ends the edit.

#include "ui/quillane/utils/change_notifier.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;

namespace quillane {

class EditableLabel final : public QWidget {
public:
    struct Props {
        QString text;
        QString hint;
        QFont font;
        QColor color;
        QColor hintColor;
        bool startEditing = false;
        // Notifying it starts an edit with the whole text selected. The label shares it, so
        // whichever of the label and its owner goes last releases it.
        std::shared_ptr<SimpleNotifier> editRequest;
        std::function<void(const QString&)> onSubmit;
        std::function<void()> onDismiss;
        // After an edit ended, committed or dismissed.
        std::function<void()> onEditingDone;
    };
    explicit EditableLabel(Props props, QWidget* parent = nullptr);
    ~EditableLabel() override;

    bool isEditing() const { return editing_; }
    // The field while (and after) an edit; none before the first one.
    QLineEdit* lineEdit() const { return edit_; }
    const QString& text() const { return props_.text; }
    const QString& hint() const { return props_.hint; }
    void startEditing();
    // The owner's new text: shown at once, while an edit in progress keeps what was typed.
    void setText(QString text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field();
    void commit();
    void dismiss();
    void finish();

    Props props_;
    QLineEdit* edit_ = nullptr;
    bool editing_ = false;
    ChangeNotifier::ListenerId requestListener_ = 0;
};

}  // namespace quillane
