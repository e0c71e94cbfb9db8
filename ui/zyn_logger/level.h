#pragma once

#include <QAnyStringView>
#include <QString>

#include <array>
#include <compare>
#include <optional>
#include <string_view>

namespace zyn {

// A severity of log records: a name and a value. Records pass a logger when their value is at
// least the logger's effective level; levels compare by value only.
struct Level {
    std::string_view name;
    int value;

    QString nameText() const { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }

    friend constexpr bool operator==(Level a, Level b) { return a.value == b.value; }
    friend constexpr std::strong_ordering operator<=>(Level a, Level b) { return a.value <=> b.value; }

    static const Level ALL;
    static const Level FINEST;
    static const Level FINER;
    static const Level FINE;
    static const Level CONFIG;
    static const Level INFO;
    static const Level WARNING;
    static const Level SEVERE;
    static const Level SHOUT;
    static const Level OFF;

    // Every level, from ALL to OFF.
    static const std::array<Level, 10> LEVELS;

    // The first level whose name equals `name` exactly (case-sensitive), or absent.
    static std::optional<Level> byName(QAnyStringView name);
};

inline constexpr Level Level::ALL{"ALL", 0};
inline constexpr Level Level::FINEST{"FINEST", 300};
inline constexpr Level Level::FINER{"FINER", 400};
inline constexpr Level Level::FINE{"FINE", 500};
inline constexpr Level Level::CONFIG{"CONFIG", 700};
inline constexpr Level Level::INFO{"INFO", 800};
inline constexpr Level Level::WARNING{"WARNING", 900};
inline constexpr Level Level::SEVERE{"SEVERE", 1000};
inline constexpr Level Level::SHOUT{"SHOUT", 1200};
inline constexpr Level Level::OFF{"OFF", 2000};

inline constexpr std::array<Level, 10> Level::LEVELS{Level::ALL,    Level::FINEST,  Level::FINER,
                                                     Level::FINE,   Level::CONFIG,  Level::INFO,
                                                     Level::WARNING, Level::SEVERE, Level::SHOUT,
                                                     Level::OFF};

}  // namespace zyn
