/*
 * Keeps the values of one table write in a vector of slots that runs parallel to the table's
 * columns, with one extra slot at the end for the row id. Callers name a column, indexOf turns the
 * name into a position, and the functions that list, print or check the slots walk them in column
 * order. An empty optional is an absent slot, whereas a stored SQL null is a present one.
 * Validation collects all its failures before it throws.
 */
#include "ui/quillane/database/companion.h"

#include <algorithm>

namespace quillane {

namespace {

const QString rowIdName = QStringLiteral("rowid");
const QString notNullableMessage =
    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QString requiredMessage = QStringLiteral("This value was required, but isn't present");

QString valueText(const kit::SqlValue& value) {
    if (kit::isSqlNull(value)) return QStringLiteral("null");
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return kit::describeSqlValue(value);
}

}  // namespace

QString InvalidDataException::typeName() const { return QStringLiteral("InvalidDataException"); }

// The extra slot is allocated even for a table without a separate row id, so slots_.back() can
// always be read; hasRowId decides whether it counts. Only a pointer to the table is kept, so the
// table has to outlive the companion.
Companion::Companion(const schema::Table& table) : table_(&table), slots_(table.columns.size() + 1) {}

bool Companion::hasRowId() const {
    return std::none_of(table_->columns.begin(), table_->columns.end(),
                        [](const schema::Column& c) { return c.autoIncrement(); });
}

int Companion::indexOf(const QString& column) const {
    // The row id's position is the column count: in a table of 5 columns it is slot 5. Where
    // hasRowId is false, "rowid" is looked up like any other name.
    if (column == rowIdName && hasRowId()) return static_cast<int>(table_->columns.size());
    const int index = table_->columnIndex(column);
    if (index < 0) {
        throw kit::ArgumentError(column, QStringLiteral("column"),
                                 QStringLiteral("No column of that name in %1").arg(QLatin1String(table_->name)));
    }
    return index;
}

Companion& Companion::set(const QString& column, kit::SqlValue value) {
    // An unknown column throws in indexOf before any slot is changed.
    slots_[static_cast<std::size_t>(indexOf(column))] = std::move(value);
    return *this;
}

Companion& Companion::setAbsent(const QString& column) {
    slots_[static_cast<std::size_t>(indexOf(column))].reset();
    return *this;
}

bool Companion::isPresent(const QString& column) const { return slot(column).has_value(); }

std::optional<kit::SqlValue> Companion::slot(const QString& column) const {
    return slots_[static_cast<std::size_t>(indexOf(column))];
}

Companion::ColumnValues Companion::columnValues() const {
    ColumnValues values;
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
        if (slots_[i]) values.emplace_back(QLatin1String(table_->columns[i].name), *slots_[i]);
    }
    if (hasRowId() && slots_.back()) values.emplace_back(rowIdName, *slots_.back());
    return values;
}

// Has to visit the slots in the same order as columnValues, because values and slotNumbers are
// matched by position.
void Companion::appendPresent(kit::SqlParams& values, QByteArray& slotNumbers) const {
    const auto put = [&](std::size_t i) {
        values.push_back(*slots_[i]);
        // The low byte comes first: slot 300 is written as 44, then 1 (1 * 256 + 44). Two bytes
        // can number slots up to 65535.
        slotNumbers += char(i & 0xff);
        slotNumbers += char((i >> 8) & 0xff);
    };
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
        if (slots_[i]) put(i);
    }
    if (slots_.back() && hasRowId()) put(table_->columns.size());
}

// The reverse of the numbering in appendPresent. The number isn't range-checked: anything from the
// column count upwards gives "rowid".
QString Companion::slotName(std::size_t number) const {
    return number < table_->columns.size() ? QString(QLatin1String(table_->columns[number].name)) : rowIdName;
}

QString Companion::className() const {
    // A temporary column that bears the table's name borrows fieldName's camel-case conversion, so
    // boxes_tasks becomes boxesTasks and then BoxesTasksCompanion.
    schema::Column asColumn{table_->name, "", ""};
    auto name = asColumn.fieldName();
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name + QStringLiteral("Companion");
}

QString Companion::toString() const {
    QStringList parts;
    auto describe = [](const std::optional<kit::SqlValue>& slot) {
        return slot ? QStringLiteral("Value(%1)").arg(valueText(*slot)) : QStringLiteral("Value.absent()");
    };
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
        parts << table_->columns[i].fieldName() + QStringLiteral(": ") + describe(slots_[i]);
    }
    if (hasRowId()) parts << rowIdName + QStringLiteral(": ") + describe(slots_.back());
    return className() + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList Companion::validationFailures(bool inserting) const {
    QStringList failures;
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
        const auto& column = table_->columns[i];
        // Converted columns are left out of both checks, so neither a null nor a missing value in
        // them is reported here. The rowid slot lies outside the loop and isn't checked either.
        if (column.converted) continue;
        const auto& slot = slots_[i];
        if (slot && kit::isSqlNull(*slot) && column.notNull()) {
            // A null in a not-null column fails for inserts and updates alike. A missing value
            // counts only for an insert, and only in a table that sets reportsMissing.
            failures << column.fieldName() + QStringLiteral(": ") + notNullableMessage;
        } else if (!slot && inserting && table_->reportsMissing && column.requiredOnInsert()) {
            failures << column.fieldName() + QStringLiteral(": ") + requiredMessage;
        }
    }
    return failures;
}

void Companion::validate(bool inserting) const {
    const auto failures = validationFailures(inserting);
    if (failures.isEmpty()) return;
    QString message = QStringLiteral("Sorry, %1 cannot be used for that because: \n").arg(toString());
    for (const auto& f : failures) message += QStringLiteral("\u2022 ") + f + QLatin1Char('\n');
    throw InvalidDataException(message);
}

bool operator==(const Companion& a, const Companion& b) {
    // Tables are compared by address, so both companions must point to the same Table object.
    if (a.table_ != b.table_) return false;
    const auto left = a.columnValues();
    const auto right = b.columnValues();
    // With equal sizes and each column listed at most once, searching in one direction is enough.
    // An absent slot isn't listed, so it differs from a present null.
    if (left.size() != right.size()) return false;
    // Whatever the order: every column of one is in the other with an equal value.
    return std::all_of(left.begin(), left.end(), [&](const auto& entry) {
        return std::find(right.begin(), right.end(), entry) != right.end();
    });
}

}  // namespace quillane
