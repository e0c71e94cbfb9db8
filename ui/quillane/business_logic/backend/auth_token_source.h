#pragma once

#include "kit/async/exception.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace quillane {

// Nobody is signed in: the ordinary state of a signed-out app, not a fault.
class NotSignedInException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override { return QStringLiteral("NotSignedInException"); }
};

// What the request headers need of the authentication service: the signed-in user's current
// ID token. getToken() fails with NotSignedInException when nobody is signed in, and otherwise
// when no token can be obtained; the auth service keeps and refreshes the token itself.
class AuthTokenSource {
public:
    virtual ~AuthTokenSource() = default;
    virtual QCoro::Task<QString> getToken() = 0;
    // A token asked anew of the identity service, for when the backend refused the current one;
    // by default the current one.
    virtual QCoro::Task<QString> getFreshToken() { return getToken(); }
};

}  // namespace quillane
