#pragma once

// The emoji the picker offers, read from Unicode's emoji-test.txt (Debian's unicode-data
// package installs it): the fully-qualified emoji of each group in the file's order, each with
// its name and, where it has them, its five single-skin-tone forms. The skin-tone components
// themselves and emoji with two tones are left out. The recent emoji the picker keeps.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

struct CatalogueEmoji {
    QString text;
    QString name;
    // The light to dark skin-tone forms; empty when the emoji has none.
    QStringList tones;
    friend bool operator==(const CatalogueEmoji&, const CatalogueEmoji&) = default;
};

struct EmojiGroup {
    QString name;  // "Smileys & Emotion"
    std::vector<CatalogueEmoji> emoji;
};

class EmojiCatalogue {
public:
    // Where Debian puts the file.
    static QString defaultPath();
    // The file at `path`; an empty catalogue when it cannot be read.
    static EmojiCatalogue load(const QString& path = defaultPath());
    // The default file's catalogue for the whole process, read the first time it is asked for.
    static std::shared_ptr<const EmojiCatalogue> processWide();
    // The file's text.
    static EmojiCatalogue parse(const QString& text);

    const std::vector<EmojiGroup>& groups() const { return groups_; }
    bool empty() const { return groups_.empty(); }
    // The emoji whose name has a word starting with each word of the query (case ignored), in
    // catalogue order; nothing for a blank query.
    std::vector<CatalogueEmoji> search(const QString& query) const;
    // The catalogue entry of an emoji's text (a toned form finds its base), if any.
    const CatalogueEmoji* find(const QString& text) const;

private:
    std::vector<EmojiGroup> groups_;
};

// The recently picked emoji, newest first, at most `limit`; `save` keeps them between runs.
class RecentEmoji {
public:
    static constexpr int kLimit = 28;
    RecentEmoji(QStringList stored, std::function<void(const QStringList&)> save);

    const QStringList& emoji() const { return emoji_; }
    void add(const QString& text);
    // The stored emoji, read after the picker came up: they follow any picked meanwhile, and only
    // then is the whole list saved again.
    void restore(const QStringList& stored);
    // Empties the list without saving it (its person signed out).
    void forget() { emoji_.clear(); }

private:
    QStringList emoji_;
    std::function<void(const QStringList&)> save_;
};

}  // namespace quillane
