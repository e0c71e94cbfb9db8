/*
 * Turns an optional DocumentStub into the look of a metadata button and opens the list popover for
 * it. The constructor and setValue both end in rebuild, which derives icon or emoji, label and
 * enabled state from props_, and open fills the popover from the same props_. A choice in the
 * popover only reaches onDocumentSelected: the button keeps showing its old value until its owner
 * calls setValue.
 */
#include "ui/quillane/ui/metadata_button/document_metadata_button.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QFont>
#include <QPainter>

#include <utility>

namespace quillane {

namespace {

// A list's emoji at 16 in a 20 by 20 box, nudged 2 right and 1.5 down so that it looks centred.
class DocumentEmoji final : public QWidget {
public:
    explicit DocumentEmoji(QString emoji) : emoji_(std::move(emoji)) {
        setObjectName(QStringLiteral("documentMetadataEmoji"));
        // Clicks on the emoji pass through to the widget beneath, so it leaves no dead spot in the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(20, 20);
    }
    const QString& emoji() const { return emoji_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = zyn::QuillaneTheme::of(this).textTheme().controlsSingle.toFont();
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(zyn::QuillaneTheme::of(this).colorScheme().textPrimary);
        p.drawText(QRectF(rect()).translated(2, 1.5), Qt::AlignCenter, emoji_);
    }

private:
    QString emoji_;
};

}  // namespace

DocumentStub DocumentMetadataButton::todayStub() {
    return {QStringLiteral("today"), QString(), QStringLiteral("\U0001F4C5")};
}

DocumentStub DocumentMetadataButton::taskStub(QString taskId, QString title) {
    return {std::move(taskId), std::move(title), QStringLiteral("\u2611\uFE0F")};
}

DocumentMetadataButton::DocumentMetadataButton(Props props, QWidget* parent) : PopoverMetadataButton(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("documentMetadataButton"));
    rebuild();
}

void DocumentMetadataButton::setValue(std::optional<DocumentStub> document) {
    if (document == props_.document) return;
    props_.document = std::move(document);
    rebuild();
}

void DocumentMetadataButton::rebuild() {
    const AppLocalizations& t = AppLocalizations::current();
    MetadataButton::Props p;
    p.isEmpty = !props_.document;
    p.enabled = props_.enabled;
    if (!props_.document) {
        p.icon = zyn::QuillaneIcons::inbox;
        p.label = t.quickCreateListSelectionLabel();
    } else {
        p.leading = new DocumentEmoji(props_.document->emoji);
        // The today stub has an empty title, so its label has to come from the localizations. A
        // list without a title gets an empty label, not the one for no choice.
        p.label = *props_.document == todayStub() ? t.quillaneNameToday() : props_.document->title;
    }
    // Left unset, the default of MetadataButton::Props stays in force.
    if (props_.labelOverflow) p.labelOverflow = *props_.labelOverflow;
    showButton(std::move(p));
}

void DocumentMetadataButton::open() {
    // open is public, so it can be called without a press and has to test the flag itself.
    if (!props_.enabled) return;
    const AppLocalizations& t = AppLocalizations::current();
    DocumentSelectionPopover::Props popover;
    popover.title = t.selectListTitle();
    popover.searchHint = t.selectListSearch();
    if (props_.document) popover.selectedIds.insert(props_.document->id);
    // The callback is copied so that the lambdas below don't capture this: they stay valid even if
    // the button is destroyed before the popover calls them.
    const auto onSelected = props_.onDocumentSelected;
    popover.onSelected = [onSelected](const DocumentStub& list) {
        if (onSelected) onSelected(list);
    };
    popover.onClear = [onSelected] {
        if (onSelected) onSelected(std::nullopt);
    };
    popover.makeViewModel = props_.makeViewModel;
    openPopover([popover](QWidget* opener) { return openDocumentSelectionPopover(opener, popover); }, props_.onPopoverClosed);
}

}  // namespace quillane

#include "moc_document_metadata_button.cpp"
