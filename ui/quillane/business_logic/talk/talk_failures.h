#pragma once

// Why a dictation failed. Each prints as "<type>: <detail>" through kit::describeException.

#include "kit/async/exception.h"

#include <exception>

namespace quillane::talk {

class TalkException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override { return QStringLiteral("TalkException"); }
};

// The ID token could not be had ("Failed to get auth token").
class TalkAuthException final : public TalkException {
public:
    explicit TalkAuthException(QString message = QStringLiteral("Failed to get auth token"))
        : TalkException(std::move(message)) {}
    QString typeName() const override { return QStringLiteral("TalkAuthException"); }
};

// A failure that wraps another; the message is the cause's description.
class TalkCausedException : public TalkException {
public:
    explicit TalkCausedException(std::exception_ptr cause)
        : TalkException(kit::describeException(cause)), cause_(std::move(cause)) {}
    const std::exception_ptr& cause() const { return cause_; }

private:
    std::exception_ptr cause_;
};

class TalkConnectionFailedException final : public TalkCausedException {
public:
    using TalkCausedException::TalkCausedException;
    QString typeName() const override { return QStringLiteral("TalkConnectionFailedException"); }
};

class TalkSendMessageFailedException final : public TalkCausedException {
public:
    using TalkCausedException::TalkCausedException;
    QString typeName() const override { return QStringLiteral("TalkSendMessageFailedException"); }
};

class TalkFinalizationFailedException final : public TalkCausedException {
public:
    using TalkCausedException::TalkCausedException;
    QString typeName() const override { return QStringLiteral("TalkFinalizationFailedException"); }
};

// The backend stayed silent for the response countdown.
class TalkTimeoutException final : public TalkException {
public:
    TalkTimeoutException() : TalkException(QStringLiteral("timed out waiting for response")) {}
    QString typeName() const override { return QStringLiteral("TalkTimeoutException"); }
};

// The backend's own error message.
class TalkApiResponseException final : public TalkException {
public:
    using TalkException::TalkException;
    QString typeName() const override { return QStringLiteral("TalkApiResponseException"); }
};

}  // namespace quillane::talk
