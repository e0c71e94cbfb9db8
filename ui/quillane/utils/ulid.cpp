#include "ui/quillane/utils/ulid.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "kit/async/random.h"

#include <array>
#include <cstddef>

namespace quillane {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kLength = 26;
constexpr int kTimeLength = 10;
constexpr std::uint64_t kMaxMillis = (std::uint64_t{1} << 48) - 1;

// The value of a Crockford Base32 character; lower case and the readings I/L as 1 and O as 0
// are accepted, everything else is -1.
constexpr int asciiDigitValue(char16_t u) {
    if (u >= u'a' && u <= u'z') u = char16_t(u - u'a' + u'A');
    if (u == u'I' || u == u'L') return 1;
    if (u == u'O') return 0;
    for (int i = 0; i < 32; ++i) {
        if (kAlphabet[i] == u) return i;
    }
    return -1;
}

// Every ULID the server sends is ASCII: its characters are read from a table.
constexpr auto kAsciiDigitValues = [] {
    std::array<signed char, 128> values{};
    for (int c = 0; c < 128; ++c) values[std::size_t(c)] = static_cast<signed char>(asciiDigitValue(char16_t(c)));
    return values;
}();

int digitValue(QChar c) {
    if (c.unicode() < 128) return kAsciiDigitValues[c.unicode()];
    const char16_t u = QChar::toUpper(c.unicode());
    if (u == u'I' || u == u'L') return 1;
    if (u == u'O') return 0;
    for (int i = 0; i < 32; ++i) {
        if (kAlphabet[i] == u) return i;
    }
    return -1;
}

[[noreturn]] void invalid(const QString& text) {
    throw kit::FormatException(QStringLiteral("Invalid ULID"), text);
}

}  // namespace

QString UlidGenerator::create(std::optional<zyn::UtcDateTime> timestamp) {
    const std::int64_t micros =
        timestamp ? timestamp->microsecondsSinceEpoch() : kit::currentClock().nowMicros();
    // Whole milliseconds, rounded down also before 1970 (which is then refused).
    const std::int64_t millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
    if (millis < 0 || static_cast<std::uint64_t>(millis) > kMaxMillis) {
        throw kit::ArgumentError(QString::number(millis), QStringLiteral("timestamp"),
                                 QStringLiteral("Outside the ULID time range"));
    }
    QString text(kLength, Qt::Uninitialized);
    auto time = static_cast<std::uint64_t>(millis);
    for (int i = kTimeLength - 1; i >= 0; --i) {
        text[i] = QLatin1Char(kAlphabet[time & 31]);
        time >>= 5;
    }
    // 80 random bits, five per character.
    kit::Random& random = kit::currentRandom();
    std::uint64_t bits = 0;
    int bitsLeft = 0;
    for (int i = kTimeLength; i < kLength; ++i) {
        if (bitsLeft < 5) {
            bits = random.nextUint64();
            bitsLeft = 64;
        }
        text[i] = QLatin1Char(kAlphabet[bits & 31]);
        bits >>= 5;
        bitsLeft -= 5;
    }
    return text;
}

std::int64_t UlidTimestampExtractor::toMillis(const QString& ulid) {
    if (ulid.size() != kLength) invalid(ulid);
    std::uint64_t time = 0;
    for (int i = 0; i < kLength; ++i) {
        const int value = digitValue(ulid[i]);
        // The first character carries only 3 bits of the 128.
        if (value < 0 || (i == 0 && value > 7)) invalid(ulid);
        if (i < kTimeLength) time = (time << 5) | static_cast<std::uint64_t>(value);
    }
    return static_cast<std::int64_t>(time);
}

}  // namespace quillane

namespace quillane {

zyn::UtcDateTime UlidTimestampExtractor::toDateTime(const QString& ulid) {
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(toMillis(ulid) * 1000);
}

}  // namespace quillane
