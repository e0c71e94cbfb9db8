#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace quillane {

// What the request headers need of the authentication service: the signed-in user's current
// ID token. getToken() fails when nobody is signed in or no token can be obtained; the auth
// service keeps and refreshes the token itself.
class AuthTokenSource {
public:
    virtual ~AuthTokenSource() = default;
    virtual QCoro::Task<QString> getToken() = 0;
};

}  // namespace quillane
