#pragma once

// The views of a people-and-teams search popover: the field that types the term and drives the
// selection with the arrows, the result list that follows the selection, its row and avatars.

#include "ui/quillane/ui/common/search/search_popover_controller.h"

#include "kit/async/subscription.h"
#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class BoxScrollView;
}
namespace kit::editor {
class AttributedTextEditingController;
}

namespace quillane {

class SimpleFormField;

// A result row: the leading view in a 28 × 28 box, 10 apart the title (main text colour) over
// the subtitle (smaller, muted), both on one line with an ellipsis, 16 apart the trailing view.
// Padding 16 left, 10 right, 10 above and below.
class SearchTile final : public QWidget {
public:
    SearchTile(QWidget* leading, QString title, QString subtitle, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* leading_;
    QWidget* trailing_;
    QString title_, subtitle_;
};

// A pending person draws the placeholder; others their name, e-mail and photo. A team its photo.
QWidget* makeSearchUserAvatar(const SearchUser& user, QWidget* parent = nullptr);
QWidget* makeSearchTeamAvatar(const std::optional<QString>& avatarUrl, QWidget* parent = nullptr);

class SearchResultList final : public QWidget {
public:
    using Item = std::shared_ptr<const SearchItem>;
    struct Props {
        SearchPopoverController* controller = nullptr;  // required; outlives the list
        std::vector<Item> items;  // the results given to the controller
        std::function<QWidget*(const Item&)> rowBuilder;
        std::function<void(const Item&)> onItemSelected;
        std::function<bool(const Item&)> isEnabled;  // none: every row
    };
    explicit SearchResultList(Props props, QWidget* parent = nullptr);
    ~SearchResultList() override;

    QWidget* rowAt(int index) const;
    bool rowHighlighted(int index) const;
    kit::BoxScrollView* scrollView() const { return scroll_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Row;
    void selectionChanged();

    Props props_;
    kit::BoxScrollView* scroll_ = nullptr;
    std::vector<Row*> rows_;
    int lastSelected_ = -1;
    std::uint64_t listener_ = 0;
};

// The search field: reports its text on every change, Enter invites (when it can) or picks the
// selected result, Escape empties the field (and the results) or, already empty, calls
// `onEscape`; the arrows move the selection, never the caret. Disabled with text, it empties
// after the frame.
class SearchItemField final : public QWidget {
public:
    struct Props {
        SearchPopoverController* controller = nullptr;  // required; outlives the field
        std::function<void(const QString&)> onSearchTermChanged;
        std::function<void(const std::shared_ptr<const SearchItem>&)> onItemSelected;
        std::function<void(const QString&)> onInvite;  // none: no invite action
        std::function<void()> onEscape;
        bool autofocus = false;
        std::optional<QString> hint;  // none: "Invite collaborators by name or email"
        bool enabled = true;
        bool bordered = false;
    };
    explicit SearchItemField(Props props, QWidget* parent = nullptr);
    ~SearchItemField() override;
    void setEnabledFlag(bool enabled);
    // Offers "Invite" (and Enter invites) with an action, takes them back without: the field stays
    // the same widget, with its text, caret and keyboard, so this may be called from within its
    // own key handling.
    void setOnInvite(std::function<void(const QString&)> onInvite);
    bool invites() const { return bool(props_.onInvite); }

    SimpleFormField& formField() const { return *field_; }
    kit::editor::AttributedTextEditingController& controller() const { return *text_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void invite();
    void clearText();
    QWidget* makeInviteButton();

    Props props_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> text_;
    SimpleFormField* field_ = nullptr;
    kit::Subscription listening_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
