#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kit {

// The base of every exception the project throws on purpose. typeName() is a stable name that
// crosses process boundaries (the IPC sends it instead of a compiler-specific typeid name), and
// message() is the text exactly as given by the thrower.
class Exception : public std::exception {
public:
    explicit Exception(QString message = {});

    virtual QString typeName() const;
    const QString& message() const { return message_; }
    // The message as UTF-8, for code that only knows std::exception.
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

// An operation was called while the object was in a state that does not allow it
// (for example "Debouncer is already disposed").
class StateError : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override;
};

// A function was given a value it does not accept. Carries the rejected value as text (absent
// when there is no single value to show), the argument's name and the message, e.g. value
// "2024-13", name "date", message "Expected format 'yyyy-mm-dd'".
class ArgumentError : public Exception {
public:
    ArgumentError(std::optional<QString> invalidValue, QString name, QString message);
    QString typeName() const override;

    const std::optional<QString>& invalidValue() const { return invalidValue_; }
    const QString& name() const { return name_; }

private:
    std::optional<QString> invalidValue_;
    QString name_;
};

// Text that does not have the expected format (malformed JSON, for instance). `source` is the
// offending input and `offset` the UTF-8 byte position of the problem when known.
class FormatException : public Exception {
public:
    explicit FormatException(QString message, QString source = {}, std::optional<qint64> offset = {});
    QString typeName() const override;

    const QString& source() const { return source_; }
    const std::optional<qint64>& offset() const { return offset_; }

private:
    QString source_;
    std::optional<qint64> offset_;
};

// "<typeName>: <message>" for project exceptions, what() for other standard exceptions, and a
// fixed text for anything else; used wherever an error is reported rather than handled.
QString describeException(const std::exception_ptr& error);

}  // namespace kit
