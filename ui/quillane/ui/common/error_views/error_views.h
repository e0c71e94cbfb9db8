#pragma once

// Telling the user that something is missing or failed: the centred error indicator, the
// full-card error page, the page of a list or task that cannot be reached, and the snackbar of a
// failed upload.

#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QString>
#include <QWidget>

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

namespace zyn {
class PageCard;
}

namespace quillane {

// The error mark (24, the accent red), the title in h2 and the description in the secondary
// colour, at most 320 wide, centred.
class ErrorIndicator final : public QWidget {
public:
    static constexpr double kDescriptionWidth = 320;
    ErrorIndicator(QString title, QString description, QWidget* parent = nullptr);
    // The same message look with another mark (the photo search's empty result: the information
    // mark in the main text colour).
    ErrorIndicator(QString title, QString description, const zyn::QuillaneIconData& icon, std::optional<QColor> iconColor,
                   QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, description_;
    zyn::QuillaneIconData icon_;
    std::optional<QColor> iconColor_;  // none: the main text colour
};

// A page card titled "Quillane | <title>" around the indicator (centred, 80 above the bottom).
// A back button (the dismiss mark) shows when the navigator can pop or the route's path holds
// more than two "/"; it pops the route.
class ErrorPage final : public QWidget {
public:
    struct Navigation {
        std::function<bool()> canPop;
        std::function<QString()> currentPath;
        std::function<void()> pop;
    };
    ErrorPage(QString title, QString description, Navigation navigation, QWidget* parent = nullptr);
    static bool showsBackButton(bool canPop, const QString& path);
    ErrorIndicator* indicator() const { return indicator_; }
    QWidget* backButton() const { return back_; }
    zyn::PageCard* card() const { return card_; }

private:
    ErrorIndicator* indicator_ = nullptr;
    QWidget* back_ = nullptr;
    zyn::PageCard* card_ = nullptr;
};

enum class ResourceKind { list, task };
// "List not found" / "The List you're trying to access cannot be reached", and the same for Task.
ErrorPage* makeResourceNotFoundPage(ResourceKind kind, ErrorPage::Navigation navigation, QWidget* parent = nullptr);

// The snackbar a view model shows when an upload failed: an error with the failure's message and
// no action.
struct ShowAttachmentUploadFailedSnackbar {
    using ShowSnackbar = std::function<void(zyn::SnackbarType, const QString& message, std::vector<zyn::ZynSnackbarAction> actions)>;
    static QString messageFor(AttachmentUploadFailure failure);
    void operator()(const ShowSnackbar& showSnackbar, AttachmentUploadFailure failure) const;
};

}  // namespace quillane
