#pragma once

#include "ui/quillane/database/user.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {
class PreparedRegex;
}

namespace quillane {

enum class StyledTextType { normal, link, mention };

struct StyledTextItem {
    QString text;
    StyledTextType type = StyledTextType::normal;
    bool operator==(const StyledTextItem&) const = default;
};

// The patterns of links and stored mentions ("@[user:<uuid>]"), caseless, compiled once per
// engine (a lazy row of its container); searches run under the regular-expression package's
// match limits.
class AutoStyleTextPatterns {
public:
    AutoStyleTextPatterns();

    const zyn::PreparedRegex& mentionRegex() const { return *mention_; }
    const zyn::PreparedRegex& fullLinkRegex() const { return *fullLink_; }
    const zyn::PreparedRegex& shortLinkRegex() const { return *shortLink_; }
    const zyn::PreparedRegex& fullOrShortLinkRegex() const { return *fullOrShortLink_; }
    const zyn::PreparedRegex& anyMatchRegex() const { return *anyMatch_; }

    // True when the first full-link match is the whole text, else when the first short-link
    // match is.
    bool isLink(const QString& text) const;

private:
    std::shared_ptr<const zyn::PreparedRegex> mention_;
    std::shared_ptr<const zyn::PreparedRegex> fullLink_;
    std::shared_ptr<const zyn::PreparedRegex> shortLink_;
    std::shared_ptr<const zyn::PreparedRegex> fullOrShortLink_;
    std::shared_ptr<const zyn::PreparedRegex> anyMatch_;
};

// Splits a message text into plain, link and mention pieces; a mention of a user the lookup does
// not know is left out.
class AutoStyleTextParser {
public:
    using UserLookup = std::function<std::optional<User>(const QString& id)>;

    AutoStyleTextParser(std::shared_ptr<const AutoStyleTextPatterns> patterns, UserLookup getUserOrNullById);
    std::vector<StyledTextItem> parse(const QString& text) const;

private:
    std::shared_ptr<const AutoStyleTextPatterns> patterns_;
    UserLookup getUserOrNullById_;
};

// The address a link item opens: as written, or with "https://" in front when it names no
// scheme; none when it does not parse.
std::optional<QUrl> linkUrl(const QString& linkText);

// The last full or short link written in `text` (matches that are no address passed over);
// none without one.
std::optional<QString> lastLinkIn(const AutoStyleTextPatterns& patterns, const QString& text);

// What a paste-link action reads from the clipboard: the offered address when the clipboard
// has both an address and plain text, else the plain text when it is a link (with "https://" in
// front when it names no scheme).
struct ClipboardLinkSource {
    bool hasUri = false;
    bool hasPlainText = false;
    std::function<std::optional<QUrl>()> readUri;
    std::function<std::optional<QString>()> readPlainText;
};
std::optional<QUrl> readUrlFromClipboard(const AutoStyleTextPatterns& patterns, const ClipboardLinkSource& reader);

}  // namespace quillane
