/*
 * Builds the project's exceptions and turns a captured one into a line of text for reports.
 */
#include "kit/async/exception.h"

namespace kit {

// The UTF-8 copy is made once here, so the pointer from what() stays valid while the exception
// lives. It reads message_, which must therefore stay declared before what_.
Exception::Exception(QString message) : message_(std::move(message)), what_(message_.toUtf8()) {}

QString Exception::typeName() const { return QStringLiteral("Exception"); }

QString StateError::typeName() const { return QStringLiteral("StateError"); }

ArgumentError::ArgumentError(std::optional<QString> invalidValue, QString name, QString message)
    : Exception(std::move(message)), invalidValue_(std::move(invalidValue)), name_(std::move(name)) {}

QString ArgumentError::typeName() const { return QStringLiteral("ArgumentError"); }

FormatException::FormatException(QString message, QString source, std::optional<qint64> offset)
    : Exception(std::move(message)), source_(std::move(source)), offset_(offset) {}

QString FormatException::typeName() const { return QStringLiteral("FormatException"); }

QString describeException(const std::exception_ptr& error) {
    if (!error) return QStringLiteral("no error");
    try {
        // Rethrowing gives access to the type behind the pointer. Exception must be caught before
        // its base std::exception, or the type name would be lost: a StateError with message "x"
        // gives "StateError: x".
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.typeName() + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace kit
