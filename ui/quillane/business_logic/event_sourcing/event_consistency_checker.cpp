#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <QByteArrayView>
#include <QStringList>

#include <array>
#include <cstddef>

namespace quillane {

namespace {

// The UUID an id spells in the canonical lower-case form ("8-4-4-4-12" hex digits), else
// nothing: only then do the text and the 16 bytes stand for each other one to one.
std::optional<QUuid> canonicalUuid(const QString& id) {
    if (id.size() != 36) return std::nullopt;
    // The 16 bytes are read while the text is checked: a first sync checks a hundred thousand.
    std::array<quint8, 16> bytes{};
    int nibble = 0;
    const QChar* text = id.constData();
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return std::nullopt;
            continue;
        }
        int value;
        if (c >= u'0' && c <= u'9') value = c - u'0';
        else if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
        else return std::nullopt;
        bytes[std::size_t(nibble / 2)] = quint8(bytes[std::size_t(nibble / 2)] | (nibble % 2 ? value : value << 4));
        ++nibble;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

}  // namespace

void EventConsistencyChecker::update(const std::vector<EventReference>& references) {
    byUuid_.clear();
    byText_.clear();
    for (const auto& ref : references) {
        if (ref.sequenceId) record(ref.uuid, *ref.sequenceId);
    }
}

void EventConsistencyChecker::record(const QString& uuid, std::int64_t sequenceId) {
    if (const auto key = canonicalUuid(uuid)) {
        byUuid_.insert(*key, sequenceId);
    } else {
        byText_.insert(uuid, sequenceId);
    }
}

void EventConsistencyChecker::remove(const QString& uuid) {
    if (const auto key = canonicalUuid(uuid)) {
        byUuid_.remove(*key);
    } else {
        byText_.remove(uuid);
    }
}

std::vector<EventReference> EventConsistencyChecker::detectInconsistencies(const std::vector<EventReference>& references) {
    QStringList order;
    QHash<QString, std::optional<std::int64_t>> result;
    auto put = [&](const QString& uuid, std::optional<std::int64_t> value) {
        if (!result.contains(uuid)) order << uuid;
        result.insert(uuid, value);
    };
    for (const auto& [uuid, s] : references) {
        if (!s) continue;
        // The id is parsed once for both the look-up and the record.
        const auto key = canonicalUuid(uuid);
        std::optional<std::int64_t> last;
        if (key) {
            if (const auto it = byUuid_.constFind(*key); it != byUuid_.constEnd()) last = *it;
        } else if (const auto it = byText_.constFind(uuid); it != byText_.constEnd()) {
            last = *it;
        }
        const auto keep = [&] {
            if (key) {
                byUuid_.insert(*key, *s);
            } else {
                byText_.insert(uuid, *s);
            }
        };
        if ((last && *last == 0) || *s == 1) {
            keep();
        } else if (!last) {
            put(uuid, std::nullopt);
        } else if (*s - *last <= 1) {
            keep();
        } else {
            put(uuid, *last);
        }
    }
    std::vector<EventReference> out;
    out.reserve(order.size());
    for (const auto& uuid : order) out.push_back({uuid, result.value(uuid)});
    return out;
}

std::optional<std::int64_t> EventConsistencyChecker::lastSequenceId(const QString& uuid) const {
    if (const auto key = canonicalUuid(uuid)) {
        const auto it = byUuid_.constFind(*key);
        if (it == byUuid_.constEnd()) return std::nullopt;
        return *it;
    }
    const auto it = byText_.constFind(uuid);
    if (it == byText_.constEnd()) return std::nullopt;
    return *it;
}

void EventConsistencyChecker::setLastSequenceId(const QString& uuid, std::optional<std::int64_t> sequenceId) {
    if (sequenceId) {
        record(uuid, *sequenceId);
    } else {
        remove(uuid);
    }
}

QCoro::Task<> ResourceDeleter::deletePermanently(QString uuid) {
    checker_->remove(uuid);
    co_return;
}

}  // namespace quillane
