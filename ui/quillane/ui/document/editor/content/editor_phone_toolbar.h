#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/document_composer.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

// The floating text toolbar the editor shows on phones, made for the platform in force when it is
// built: on Android Cut and Copy (only without a selection or over an expanded one, not at a
// caret), Paste and Select all; on iOS Cut, Copy and Paste under the same rule. Cut, Copy and
// Paste hide the toolbar after starting their command; Select all leaves it. The buttons follow
// the composer's selection.
class EditorPhoneToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> cut;
        std::function<void()> copy;
        std::function<void()> paste;
        std::function<void()> selectAll;
        std::function<void()> hide;
    };

    EditorPhoneToolbar(std::shared_ptr<kit::editor::DocumentComposer> composer, Actions actions, QWidget* parent = nullptr);
    ~EditorPhoneToolbar() override;

    bool isAndroid() const { return android_; }
    // The buttons shown, in order ("Cut", "Copy", "Paste", "Select all").
    QStringList buttons() const;
    // Presses the button with that text; false when it does not show.
    bool press(const QString& text);

private:
    void rebuild();

    std::shared_ptr<kit::editor::DocumentComposer> composer_;
    Actions actions_;
    bool android_ = false;
    kit::Subscription selectionListening_;
};

}  // namespace quillane
