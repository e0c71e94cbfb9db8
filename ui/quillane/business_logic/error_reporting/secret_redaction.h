#pragma once

#include <QString>
#include <QUrl>

namespace quillane {

// Text for logs, breadcrumbs and reports with secrets taken out: the values of "token"
// parameters ("token=..." up to the next "&", blank, quote or bracket), of sign-in links' codes
// and keys ("oobCode", "code", "apiKey", "secret", "password", "signature"), also inside a
// percent-encoded link ("oobCode%3D..." up to "%26"), bearer credentials and JSON "token",
// "oobCode", "idToken", "refreshToken" and "password" members become "<redacted>".
QString redactSecrets(QString text);

// A URL for logs: scheme, host, port and path, the query replaced by "?<redacted>" when present.
QString redactedUrl(const QUrl& url);

// Whether a link is a sign-in link or carries one: its query has an "oobCode" or "apiKey", the
// mode "signIn", or a value holding an "oobCode=". Such a link is never a route.
bool carriesSignInSecret(const QUrl& link);

// Whether a host is this machine ("localhost", 127.0.0.0/8, ::1): the only place secrets may
// travel without TLS.
bool isLoopbackHost(const QString& host);

}  // namespace quillane
