#pragma once

#include "kit/async/exception.h"

namespace quillane {

// The server refused the account's channel with status 403: the signed-in account may not use
// it (it was removed, say), so the connection ends and the user is signed out.
class JoinAccountChannelForbiddenException : public kit::Exception {
public:
    explicit JoinAccountChannelForbiddenException(QString detail)
        : Exception(QStringLiteral("JoinAccountChannelForbiddenException{detail: %1}").arg(detail)), detail_(std::move(detail)) {}
    QString typeName() const override { return QStringLiteral("JoinAccountChannelForbiddenException"); }
    const QString& detail() const { return detail_; }
    QString toString() const { return message(); }
    friend bool operator==(const JoinAccountChannelForbiddenException& a, const JoinAccountChannelForbiddenException& b) {
        return a.detail_ == b.detail_;
    }

private:
    QString detail_;
};

}  // namespace quillane
