/*
 * Turns the text of emoji-test.txt into groups of emoji and keeps a separate, bounded list of
 * recent picks. The parser goes through the rows once and files each emoji under the last group
 * opened, so a group's header must come before its emoji and a base before its toned forms.
 * Lookups then walk the finished groups in order and change nothing. The recent list shares no
 * state with the catalogue: it drops repeats, trims its tail and hands the whole list to the save
 * callback.
 */
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace quillane {

namespace {

bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

int toneCount(const QString& text) {
    int count = 0;
    for (const char32_t c : text.toUcs4())
        if (isSkinTone(c)) ++count;
    return count;
}

// The emoji without its skin tone and presentation selector: toned forms of "☝️" drop the
// selector ("☝🏻"), so both compare by this key.
QString baseKey(const QString& text) {
    QList<uint> points = text.toUcs4();
    // The selector form 261D FE0F and the toned form 261D 1F3FB both reduce to 261D. Joiners
    // (200D) stay, so a joined sequence never shares a key with its first part alone.
    points.erase(std::remove_if(points.begin(), points.end(), [](uint c) { return isSkinTone(c) || c == 0xFE0F; }), points.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

}  // namespace

QString EmojiCatalogue::defaultPath() { return QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt"); }

EmojiCatalogue EmojiCatalogue::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(QString::fromUtf8(file.readAll()));
}

std::shared_ptr<const EmojiCatalogue> EmojiCatalogue::processWide() {
    // Initialised once, even when threads race for the first call. A failed read is kept too: the
    // catalogue then stays empty until the process ends.
    static const std::shared_ptr<const EmojiCatalogue> catalogue = std::make_shared<const EmojiCatalogue>(load(defaultPath()));
    return catalogue;
}

EmojiCatalogue EmojiCatalogue::parse(const QString& text) {
    // "1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light skin tone"
    static const QRegularExpression line(QStringLiteral(R"(^[0-9A-F ]+;\s*fully-qualified\s*#\s*(\S+)\s+E\d+\.\d+\s+(.+)$)"));
    EmojiCatalogue catalogue;
    bool skipGroup = false;
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QString row = raw.trimmed().toString();
        if (row.startsWith(QLatin1String("# group:"))) {
            // 8 is the length of "# group:". A "# subgroup:" row does not start that way and is
            // dropped below as a plain comment.
            const QString name = row.mid(8).trimmed();
            // The skin tones and hair styles on their own are not emoji to pick.
            skipGroup = name == QLatin1String("Component");
            if (!skipGroup) catalogue.groups_.push_back({name, {}});
            continue;
        }
        // Rows before the first group header have nowhere to go, and back() further down needs at
        // least one group.
        if (skipGroup || catalogue.groups_.empty() || row.isEmpty() || row.startsWith(QLatin1Char('#'))) continue;
        const QRegularExpressionMatch match = line.match(row);
        if (!match.hasMatch()) continue;
        const QString emoji = match.captured(1);
        const QString name = match.captured(2);
        std::vector<CatalogueEmoji>& group = catalogue.groups_.back().emoji;
        const int tones = toneCount(emoji);
        if (tones == 0) {
            group.push_back({emoji, name, {}});
            continue;
        }
        if (tones > 1) continue;
        // A single-tone form follows its base in the file.
        const QString base = baseKey(emoji);
        // Searching from the end finds the base within a few steps, since it was among the last
        // added. A toned form with no base in this group is dropped.
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            if (baseKey(it->text) == base) {
                it->tones << emoji;
                break;
            }
        }
    }
    return catalogue;
}

std::vector<CatalogueEmoji> EmojiCatalogue::search(const QString& query) const {
    const QStringList words = query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::vector<CatalogueEmoji> found;
    if (words.isEmpty()) return found;
    static const QRegularExpression separators(QStringLiteral("[\\s:,-]+"));
    for (const EmojiGroup& group : groups_) {
        for (const CatalogueEmoji& emoji : group.emoji) {
            const QStringList nameWords = emoji.name.toLower().split(separators, Qt::SkipEmptyParts);
            // Word order does not matter and one name word may serve several query words: "hand
            // wav" finds "waving hand", while "and" does not, as it only occurs inside a word.
            const bool all = std::all_of(words.begin(), words.end(), [&](const QString& word) {
                return std::any_of(nameWords.begin(), nameWords.end(), [&](const QString& n) { return n.startsWith(word); });
            });
            if (all) found.push_back(emoji);
        }
    }
    return found;
}

const CatalogueEmoji* EmojiCatalogue::find(const QString& text) const {
    // The pointer leads into this catalogue's own storage, so it must not outlive the catalogue.
    for (const EmojiGroup& group : groups_)
        for (const CatalogueEmoji& emoji : group.emoji)
            if (emoji.text == text || emoji.tones.contains(text)) return &emoji;
    return nullptr;
}

RecentEmoji::RecentEmoji(QStringList stored, std::function<void(const QStringList&)> save)
    : emoji_(std::move(stored)), save_(std::move(save)) {
    // Repeats go before the trim, so that they don't use up places under the limit.
    emoji_.removeDuplicates();
    while (emoji_.size() > kLimit) emoji_.removeLast();
}

void RecentEmoji::add(const QString& text) {
    if (text.isEmpty()) return;
    // Taking out the old entry first makes a repeated pick move to the front: adding b to [a, b]
    // gives [b, a].
    emoji_.removeAll(text);
    emoji_.prepend(text);
    while (emoji_.size() > kLimit) emoji_.removeLast();
    if (save_) save_(emoji_);
}

void RecentEmoji::restore(const QStringList& stored) {
    // Noted before the append, after which a non-empty list would no longer tell picks from stored
    // entries.
    const bool picked = !emoji_.isEmpty();
    emoji_ += stored;
    // The first of two equal entries stays, so a pick keeps its place ahead of its stored copy.
    emoji_.removeDuplicates();
    while (emoji_.size() > kLimit) emoji_.removeLast();
    if (picked && save_) save_(emoji_);
}

}  // namespace quillane
