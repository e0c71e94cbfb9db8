/*
 * Turns SQLite values held in memory into the C++ types a caller asks for, and into text for error
 * messages. A typed getter first finds its value by column name, then settles NULL, either by
 * throwing or by returning an empty optional, and only then hands the value to one of the
 * converters asText, asInteger or asReal. The converters therefore never decide what NULL means.
 * The constructor and type name of SqlException are defined here too.
 */
#include "kit/sql/sql_row.h"

#include "kit/sql/sql_exception.h"

namespace kit {

QString describeSqlValue(const SqlValue& value) {
    struct Describe {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        // Seventeen significant digits are enough to read the same double back, so 0.1 appears as
        // 0.10000000000000001.
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(const QString& v) const { return QLatin1Char('\'') + v + QLatin1Char('\''); }
        QString operator()(const QByteArray& v) const { return QStringLiteral("<blob %1>").arg(v.size()); }
    };
    return std::visit(Describe{}, value);
}

SqlException::SqlException(const QString& message, int code) : Exception(message), code_(code) {}

QString SqlException::typeName() const { return QStringLiteral("SqlException"); }

// value() uses a position found in names_ to index values_, so values needs an entry for every
// name, and names must not be null.
SqlRow::SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values)
    : names_(std::move(names)), values_(std::move(values)) {}

bool SqlRow::has(const QString& column) const {
    for (const auto& name : *names_) {
        if (name == column) return true;
    }
    return false;
}

const SqlValue& SqlRow::value(const QString& column) const {
    // Names are compared exactly, case included, and the first match wins: when a join yields two
    // columns called id, only the left one can be reached by name.
    for (std::size_t i = 0; i < names_->size(); ++i) {
        if ((*names_)[i] == column) return values_[i];
    }
    throw SqlException(QStringLiteral("No column named \"%1\" in the result row").arg(column));
}

const SqlValue& SqlRow::required(const QString& column) const {
    // A missing column already throws in value(), so the error below speaks only of a column that
    // exists and holds NULL.
    const auto& v = value(column);
    if (isSqlNull(v)) {
        throw SqlException(QStringLiteral("Null value in column \"%1\", which requires a value").arg(column));
    }
    return v;
}

namespace {

QString asText(const SqlValue& v) {
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
    if (auto d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    if (auto b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
    return {};
}

// SQLite's own affinity rules for reading an integer: reals truncate, text parses.
std::int64_t asInteger(const SqlValue& v, const QString& column) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        // The whole text must be a decimal integer: "42" gives 42, while "4.2" leaves ok false and
        // falls through to the exception.
        auto n = s->toLongLong(&ok);
        if (ok) return n;
    }
    throw SqlException(QStringLiteral("Column \"%1\" does not hold an integer: %2").arg(column, describeSqlValue(v)));
}

double asReal(const SqlValue& v, const QString& column) {
    if (auto d = std::get_if<double>(&v)) return *d;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        auto n = s->toDouble(&ok);
        if (ok) return n;
    }
    throw SqlException(QStringLiteral("Column \"%1\" does not hold a number: %2").arg(column, describeSqlValue(v)));
}

}  // namespace

QString SqlRow::text(const QString& column) const { return asText(required(column)); }

std::optional<QString> SqlRow::textOrNull(const QString& column) const {
    const auto& v = value(column);
    if (isSqlNull(v)) return std::nullopt;
    return asText(v);
}

std::int64_t SqlRow::integer(const QString& column) const { return asInteger(required(column), column); }

std::optional<std::int64_t> SqlRow::integerOrNull(const QString& column) const {
    const auto& v = value(column);
    if (isSqlNull(v)) return std::nullopt;
    return asInteger(v, column);
}

double SqlRow::real(const QString& column) const { return asReal(required(column), column); }

std::optional<double> SqlRow::realOrNull(const QString& column) const {
    const auto& v = value(column);
    if (isSqlNull(v)) return std::nullopt;
    return asReal(v, column);
}

bool SqlRow::boolean(const QString& column) const { return asInteger(required(column), column) != 0; }

std::optional<bool> SqlRow::booleanOrNull(const QString& column) const {
    // Going through integerOrNull keeps NULL apart from a stored 0, which reads as false.
    auto v = integerOrNull(column);
    if (!v) return std::nullopt;
    return *v != 0;
}

}  // namespace kit
