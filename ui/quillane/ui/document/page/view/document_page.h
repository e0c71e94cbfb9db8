#pragma once

// The page of one open list: the toolbar (the team's avatar, the parent lists, "Private", Share,
// star and more), the title field and the host the list editor goes in, or the loading, not-found
// and hidden-space pages, following the view model's state.

#include "kit/async/subscription.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "kit/widgets/animated_value.h"
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"
#include "ui/quillane/ui/document/page/view/document_page_meeting_card.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class CoverImageDelegate;
class CoverImageViewModel;

class DocumentViewModel;
class ListEditor;

class DocumentPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Pushes an app path ("/lists/<id>", "/team/<id>").
        std::function<void(const QString& path)> push;
        // Replaces the page's route (after the list was deleted or left); none: push.
        std::function<void(const QString& path)> replace;
        // The window title follows the list's title.
        std::function<void(const QString& title)> setWindowTitle;
        // The share popover's content for this list, opened below the Share button.
        std::function<QWidget*()> makeSharePopover;
        // What the page asks of its body editor: to be told when the server refused a change
        // of the body sent from here, and who has the body open after each change.
        struct EditorHooks {
            std::function<void()> onPushRejected;
            std::function<void(const QStringList& userIds)> onPresentUsersChanged;
            // Arrow up on the body's first line, Backspace at its start: the keyboard to the
            // start of the title or (atEnd) after its last character.
            std::function<void(bool atEnd)> focusTitle;
        };
        // The list's body editor, made over the content host (reaching into the page's left
        // padding by the gutter it is given) each time the content is made.
        std::function<QWidget*(QWidget* parent, bool dark, EditorHooks hooks)> makeEditor;
        // The list's page settings, and what hands them to the home's side pane (answering what
        // takes them back); the page makes them once its list shows and keeps them.
        std::function<QWidget*()> makePageSettings;
        std::function<std::function<void()>(QWidget* page, QWidget* settings)> showPageSettings;
        // Whether the list's meeting shows its card between the title and the body, and what
        // opens the meeting's transcript (none: `push` of "transcripts/<meeting id>", relative
        // to the current route).
        bool showMeetingCard = false;
        std::function<void(const QString& meetingId)> openTranscript;
        // The list's own cover for the home's cover view model (the one of the page's window,
        // none outside the home): installed while the page shows, so its cover stands around
        // the card.
        std::function<std::shared_ptr<CoverImageDelegate>()> makeCoverDelegate;
        std::function<std::shared_ptr<CoverImageViewModel>(QWidget* page)> coverImageViewModel;
    };

    // What a refused change of the body shows (the body is then the server's version again).
    static constexpr const char* kChangesRefused = "Could not apply your changes - sorry about that.";

    // The view model is initialised by the caller and disposed with the page.
    DocumentPage(std::shared_ptr<DocumentViewModel> viewModel, Services services, QWidget* parent = nullptr);
    ~DocumentPage() override;

    DocumentViewModel& viewModel() const { return *viewModel_; }
    // The view of the current state: "documentLoading", "documentNotFound", "documentSpaceDisabled", "documentContent".
    QWidget* stateView() const { return stateView_; }
    // Where the list editor goes.
    QWidget* contentHost() const { return contentHost_; }
    kit::editor::AttributedTextField* titleField() const { return titleField_; }
    AncestorBreadcrumbs* breadcrumbs() const { return breadcrumbs_; }
    // The card of the list's meeting, while it shows.
    DocumentPageMeetingCard* meetingCard() const { return meetingCard_; }

    // Collapsed while the list's body has scrolled up under the page's head: "Private" and the
    // star give way, and the Share button shrinks to its collaborators' faces over 80 ms.
    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    // How far the Share button's label has gone: 0 shown, 1 gone.
    double shareLabelCollapse() const { return shareCollapse_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QString hiddenSpaceName() const;
    void remakeForTheme();
    void refreshContent();
    QWidget* makeContent();
    void offerPageSettings();
    QWidget* makeMessage(const QString& name, const QString& title, const QString& description);
    void showMorePopover(QWidget* anchor);
    void openShare();
    void refreshShareButton();
    void applyShareCollapse();
    void refreshMeetingCard();
    std::vector<kit::editor::TextFieldKeyboardHandler> titleKeyboardHandlers();
    // Enter in the title: into the body's first task.
    void enterFirstTask();

    std::shared_ptr<DocumentViewModel> viewModel_;
    Services services_;
    std::optional<int> shownState_;
    // The space named by the hidden-space page shown (its team's name arrives on its own).
    QString shownSpaceName_;
    // The list's cover delegate while installed, and the view model it is installed in.
    std::shared_ptr<CoverImageDelegate> coverDelegate_;
    std::weak_ptr<CoverImageViewModel> coverModel_;
    QPointer<QWidget> stateView_, contentHost_, privateHint_, shareButton_, starButton_;
    QPointer<kit::editor::AttributedTextField> titleField_;
    // The body's editor (the page's child, kept across a new theme) and the same as a list editor.
    QPointer<QWidget> editor_;
    QPointer<ListEditor> listEditor_;
    QPointer<AncestorBreadcrumbs> breadcrumbs_;
    QPointer<QWidget> meetingSlot_, shareLabel_;
    QPointer<DocumentPageMeetingCard> meetingCard_;
    std::optional<std::optional<MeetingStub>> shownMeeting_;
    bool collapsed_ = false;
    kit::AnimatedValue<double> shareCollapse_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> titleController_;
    kit::Subscription titleListening_;
    int listenerId_ = -1;
    bool settingTitle_ = false;
    bool autofocusedEmptyTitle_ = false;
    bool remakingForTheme_ = false;
    std::optional<std::vector<DocumentCollaborator>> shownCollaborators_;
    QPointer<QWidget> pageSettings_;
    std::function<void()> removePageSettings_;
};

}  // namespace quillane
