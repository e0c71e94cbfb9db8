#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace zyn {

// The URL a link field applies for the text typed into it: the text trimmed; host-and-port text
// (a host with a dot, or localhost, then ":digits") is read as scheme-less, though a URL parser
// takes its host for a scheme; text without a scheme gets "https://" in front; every other
// scheme stays as written. None for text that does not parse as a URL (the field stays open).
std::optional<QUrl> maybeAddMissingScheme(const QString& text);

// What confirming the link field does with its text.
enum class UrlConfirm { apply, remove, invalid };
UrlConfirm urlConfirmAction(const QString& text);

// The state both link fields share: the link shown and the mode. Every rebuild by the parent
// sets both from the parameters again.
struct UrlFieldState {
    QUrl url;
    bool isEditing = false;

    static UrlFieldState fromParameters(const std::optional<QUrl>& url, bool isEditing) {
        return {url.value_or(QUrl()), isEditing};
    }
    void edit() { isEditing = true; }
    void applied(const QUrl& u) {
        url = u;
        isEditing = false;
    }
    void removed() { url = QUrl(); }
    // The action bar's back: true when it shows the display again, false when the bar must go
    // back to its items (the link is empty).
    bool backInActionBar() {
        if (url.toString().isEmpty()) return false;
        isEditing = false;
        return true;
    }
};

// The editor toolbar's modes: format buttons, or the URL field in display or edit mode.
struct EditorToolbarModes {
    bool showUrlToolbar = false;
    bool isEditingUrl = false;

    static EditorToolbarModes initial(bool showUrlToolbar, bool hasUrl) { return {showUrlToolbar, !hasUrl}; }
    bool urlModeShown(bool isLinkEnabled) const { return showUrlToolbar && isLinkEnabled; }
    // The link button; disabled while links are not enabled.
    void linkPressed(bool isLinkEnabled) {
        if (!isLinkEnabled) return;
        isEditingUrl = true;
        showUrlToolbar = true;
    }
    // Back from the URL editor: the display when the URL toolbar is forced, else the format
    // buttons.
    void back(bool forceUrlToolbar) {
        if (forceUrlToolbar)
            isEditingUrl = false;
        else
            showUrlToolbar = false;
    }
    void urlRemoved() { showUrlToolbar = false; }
    // A new configuration from the caller: a changed flag switches the mode; the editing flag
    // is kept.
    void callerUpdate(bool newShowUrlToolbar) {
        if (newShowUrlToolbar != showUrlToolbar) showUrlToolbar = newShowUrlToolbar;
    }
};

}  // namespace zyn
