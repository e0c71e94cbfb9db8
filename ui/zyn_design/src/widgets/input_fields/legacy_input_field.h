#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/listener_list.h"
#include "kit/widgets/focus.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace zyn {

// The text and selection of a plain text field, owned by its caller.
class PlainTextEditingController {
public:
    const QString& text() const { return text_; }
    int selectionBase() const { return base_; }
    int selectionExtent() const { return extent_; }
    void setText(const QString& text);  // the caret goes to the end
    void setSelection(int base, int extent);
    // Text and selection in one change.
    void setValue(const QString& text, int base, int extent);
    // Empty text, caret at 0.
    void clear();
    kit::Subscription addListener(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

private:
    QString text_;
    int base_ = 0;
    int extent_ = 0;
    kit::editor::ListenerList<> listeners_;
};

// The older pill-shaped field: a frameless QLineEdit over a painted pill, with a leading icon
// and a trailing component. It follows the controller it is given now (a new configuration
// with another controller moves it over).
class LegacyInputField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlainTextEditingController* controller = nullptr;  // required; the caller's
        bool autofocus = false;
        QString hintText;
        std::optional<QuillaneIconData> icon;
        QWidget* trailing = nullptr;  // taken over
        bool hasBackground = true;
    };
    explicit LegacyInputField(Props props, QWidget* parent = nullptr);
    ~LegacyInputField() override;

    void setProps(Props props);
    QLineEdit* lineEdit() const { return edit_; }
    kit::FocusNode& focusNode() const { return *focusNode_; }
    PlainTextEditingController* controller() const { return props_.controller; }
    QColor shownBackground() const;

signals:
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void attach();
    void restyle();
    void pullFromController();

    Props props_;
    QLineEdit* edit_ = nullptr;
    kit::FocusNode* focusNode_ = nullptr;
    QPointer<QWidget> trailing_;
    kit::Subscription subscription_;
    bool syncing_ = false;
};

// The search box at the top of popovers and search screens: the search icon, a plain field
// with autofocus and a clear button while there is text; optionally a divider below.
class SearchInputField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlainTextEditingController* controller = nullptr;  // required; the caller's
        std::function<void(const QString&)> onChanged;
        QString hintText;
        bool hasBackground = false;
        bool showDivider = false;
    };
    explicit SearchInputField(Props props, QWidget* parent = nullptr);

    // A new configuration: a new controller is followed from now on.
    void setProps(Props props);
    LegacyInputField& field() const { return *field_; }
    QWidget* clearButton() const { return clear_; }

private:
    void listen();
    void refresh();

    Props props_;
    LegacyInputField* field_ = nullptr;
    QWidget* clear_ = nullptr;
    kit::Subscription subscription_;
};

}  // namespace zyn
