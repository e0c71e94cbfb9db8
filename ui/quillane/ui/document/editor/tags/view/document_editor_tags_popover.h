#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kit::editor {
class Editor;
}

namespace quillane {

class DocumentEditorTagsPlugin;
class DocumentEditorUserTagsDelegate;
class DocumentEditorLabelTagsDelegate;
class DocumentEditorBlockTypeTagsDelegate;

// The candidates of the tag being typed, in a popup below the tag's text: users for "@", labels
// for "#" (a token matching none stays open, Enter adds it as a new label), block types for "/".
// A user or block-type tag with no candidate is cancelled at once. Up and Down move the choice,
// Enter or a click submits it, Escape cancels the tag; other keys go on to the editor.
class DocumentEditorTagsPopover final : public QObject {
    Q_OBJECT
public:
    struct Props {
        kit::editor::Editor* editor = nullptr;
        DocumentEditorTagsPlugin* plugin = nullptr;
        // The tag's text in the view (the popup opens below it).
        QWidget* anchor = nullptr;
    };
    DocumentEditorTagsPopover(Props props, QObject* parent = nullptr);
    ~DocumentEditorTagsPopover() override;

    const SearchPopupController& controller() const { return controller_; }
    bool isShown() const;
    // Keys while the popup is open; true when the popup used the key.
    bool handleKey(int key);
    // Whether typed text is refused while the popup is open (the tutorial's block-type steps).
    bool refusesTypedText() const;
    SearchResultsPopup* popup() const { return popup_.get(); }

private:
    void update();
    SearchResultsPopup::Props basePopupProps();
    void submit(const std::optional<QString>& value);
    void cancel();
    // The tutorial's steps on the block-type menu: its targets while it lists block types, and
    // what a click or Enter does there (true: the key is used up).
    void followTutorialTargets(bool blockTypes);
    bool tutorialKey(int key);
    void tutorialBeforeClick();

    Props props_;
    QPointer<QObject> selectTarget_, commitTarget_;
    QPointer<kit::editor::Editor> editor_;
    SearchPopupController controller_;
    std::unique_ptr<SearchResultsPopup> popup_;
    kit::Subscription tagSubscription_;
};

}  // namespace quillane
