/*
 * Finds links and stored mentions in message text with five regular expressions built from three
 * basic patterns. The parser walks the matches of the combined pattern from left to right, tests
 * each again to tell a link from a mention, and fills the gaps with plain pieces. The free
 * functions pick out or complete single addresses, two of them with the same patterns.
 */
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"

#include "ui/zyn_native_regex/native_regex.h"

namespace quillane {

namespace {

const QString kMention = QStringLiteral(R"((?:\@\[user\:[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12})\])");
const QString kFullLink = QStringLiteral(
    R"((?:(?:https?|ftp|file):\/\/|www\.|ftp\.)(?:\([-A-Z0-9+&@#\/%=~_|$?!:,.]*\)|[-A-Z0-9+&@#\/%=~_|$?!:,.])*(?:\([-A-Z0-9+&@#\/%=~_|$?!:,.]*\)|[A-Z0-9+&@#\/%=~_|$]))");
const QString kShortLink = QStringLiteral(
    R"((((?!\-))(xn\-\-)?[a-z0-9\-_]{0,61}[a-z0-9]{1,1}\.)*(xn\-\-)?([a-z0-9\-]{1,61}|[a-z0-9\-]{1,30})\.[a-z]{2,}([a-z0-9\/\-]{1,61})?)");

std::shared_ptr<const zyn::PreparedRegex> caseless(const QString& pattern) {
    return zyn::compileRegexVerbatim(QStringLiteral("(?i)") + pattern);
}

// Only the first match counts, and it must span everything: in "quillane.app is nice" it ends at
// 12 of 20, so the answer is false.
bool wholeTextMatches(const zyn::PreparedRegex& regex, const QString& text) {
    const auto match = regex.matchFirst(text);
    if (!match || match->spans().empty() || !match->spans()[0]) return false;
    return match->spans()[0]->start == 0 && match->spans()[0]->end == text.size();
}

}  // namespace

AutoStyleTextPatterns::AutoStyleTextPatterns()
    : mention_(caseless(kMention)),
      fullLink_(caseless(kFullLink)),
      shortLink_(caseless(kShortLink)),
      fullOrShortLink_(caseless(QStringLiteral("(") + kFullLink + u'|' + kShortLink + u')')),
      anyMatch_(caseless(QStringLiteral("(") + kMention + u'|' + kFullLink + u'|' + kShortLink + u')')) {}

bool AutoStyleTextPatterns::isLink(const QString& text) const {
    return wholeTextMatches(*fullLink_, text) || wholeTextMatches(*shortLink_, text);
}

AutoStyleTextParser::AutoStyleTextParser(std::shared_ptr<const AutoStyleTextPatterns> patterns, UserLookup getUserOrNullById)
    : patterns_(std::move(patterns)), getUserOrNullById_(std::move(getUserOrNullById)) {}

std::vector<StyledTextItem> AutoStyleTextParser::parse(const QString& text) const {
    std::vector<StyledTextItem> items;
    if (text.isEmpty()) return items;
    qsizetype last = 0;
    for (const auto& match : patterns_->anyMatchRegex().matchAllInWholeText(text)) {
        if (match->spans().empty() || !match->spans()[0]) continue;
        const zyn::NativeSpan whole = *match->spans()[0];
        if (whole.end <= whole.start) continue;
        if (whole.start > last) items.push_back({text.mid(last, whole.start - last), StyledTextType::normal});
        // Moved on before the piece is classified, so a mention of an unknown user drops out
        // instead of reappearing in the next plain piece.
        last = whole.end;
        const QString matched = text.mid(whole.start, whole.end - whole.start);
        if (patterns_->isLink(matched)) {
            items.push_back({matched, StyledTextType::link});
        } else if (patterns_->mentionRegex().matchFirst(matched)) {
            // "@[user:" has 7 characters and "]" one more, so a mention of 44 characters gives the
            // 36 of the id. The id is looked up as written, case included.
            const QString id = matched.mid(7, matched.size() - 8);
            if (const std::optional<User> user = getUserOrNullById_ ? getUserOrNullById_(id) : std::nullopt)
                items.push_back({u'@' + (user->firstName + u' ' + user->lastName).trimmed(), StyledTextType::mention});
        }
    }
    if (last < text.size()) items.push_back({text.mid(last), StyledTextType::normal});
    return items;
}

std::optional<QUrl> linkUrl(const QString& linkText) {
    // A bare "example.com" parses as a valid relative address, so the missing scheme has to be
    // tested as well.
    QUrl url(linkText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) url = QUrl(QStringLiteral("https://") + linkText, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QString> lastLinkIn(const AutoStyleTextPatterns& patterns, const QString& text) {
    std::optional<QString> last;
    for (const auto& match : patterns.fullOrShortLinkRegex().matchAllInWholeText(text)) {
        if (match->spans().empty() || !match->spans()[0]) continue;
        const zyn::NativeSpan whole = *match->spans()[0];
        if (whole.end <= whole.start) continue;
        const QString link = text.mid(whole.start, whole.end - whole.start);
        if (QUrl(link, QUrl::StrictMode).isValid()) last = link;
    }
    return last;
}

std::optional<QUrl> readUrlFromClipboard(const AutoStyleTextPatterns& patterns, const ClipboardLinkSource& reader) {
    // An address with no plain text beside it is not read; the plain text is then asked for,
    // whatever hasPlainText says.
    if (reader.hasUri && reader.hasPlainText) {
        if (auto uri = reader.readUri ? reader.readUri() : std::nullopt) return uri;
    }
    const std::optional<QString> text = reader.readPlainText ? reader.readPlainText() : std::nullopt;
    if (!text || !patterns.isLink(*text)) return std::nullopt;
    QUrl url(*text);
    if (url.scheme().isEmpty()) url = QUrl(QStringLiteral("https://") + *text);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace quillane
