#pragma once

// A list's page settings, which its page hands to the home's side pane: "Customize list" with the
// list's emoji (its own one, if any, then four defaults, and the picker) and its cover image; the
// cover's "Search Unsplash" turns the panel into the photo search and back.

#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class EmojiSelector final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    // "🚀", "📝", "🎉", "🛒", in this order.
    static const QStringList& defaultEmojis();
    struct Props {
        // The list's emoji when the panel opened.
        std::optional<QString> initialEmoji;
        std::function<void(const QString& emoji)> onEmojiSelected;
        // Opens the emoji picker at `opener`; a pick comes back through `onPicked`.
        std::function<void(QWidget* opener, std::function<void(const QString& emoji)> onPicked)> openPicker;
    };
    explicit EmojiSelector(Props props, QWidget* parent = nullptr);

    // The chips in order: at most one custom emoji (the chosen one, else the list's), then the defaults.
    QStringList shownEmoji() const;
    const std::optional<QString>& selectedEmoji() const { return selected_; }
    // As a tap on a chip or a pick in the picker.
    void select(const QString& emoji);
    QWidget* addButton() const { return add_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    int place(int width, bool apply) const;

    Props props_;
    std::optional<QString> selected_;
    std::vector<QPointer<QWidget>> chips_;
    QPointer<QWidget> add_;
};

class DocumentPageSettings final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::optional<QString> emoji;
        std::function<void(const QString& emoji)> onEmojiSelected;
        std::function<void(QWidget* opener, std::function<void(const QString& emoji)> onPicked)> openPicker;
        // The photo search of this list's cover (none: the search shows nothing to search with).
        std::function<std::unique_ptr<ImageSearchViewModel>()> makeImageSearch;
        // Whether the home reports a connection to the server, and what tells each change of it
        // (answering what stops telling); the cover offers the photo search only while connected.
        std::function<bool()> isOnline;
        std::function<std::function<void()>(std::function<void()> onChange)> listenOnline;
    };
    DocumentPageSettings(QString documentId, Services services, QWidget* parent = nullptr);
    ~DocumentPageSettings() override;

    QString title() const;
    bool showsImageSearch() const { return showImageSearch_; }
    // What the cover selector's "Search Unsplash" does: the search in place of the settings, or back.
    void toggleImageSearch();
    EmojiSelector* emojiSelector() const { return emoji_; }
    // The cover choice while the settings show (not the photo search).
    CoverImageSelector* coverSelector() const { return cover_; }

private:
    void followOnline();
    void rebuild();

    QString documentId_;
    Services services_;
    bool showImageSearch_ = false;
    QPointer<QWidget> body_;
    QPointer<EmojiSelector> emoji_;
    QPointer<QWidget> titleLabel_;
    QPointer<CoverImageSelector> cover_;
    bool online_ = false;
    std::function<void()> unlistenOnline_;
    std::unique_ptr<ImageSearchViewModel> imageSearch_;
};

}  // namespace quillane
