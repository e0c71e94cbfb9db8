#pragma once

#include <QString>
#include <QUrl>

namespace quillane {

// Text for logs, breadcrumbs and reports with secrets taken out: the values of "token"
// parameters ("token=..." up to the next "&", blank, quote or bracket), bearer credentials and
// JSON "token" members become "<redacted>".
QString redactSecrets(QString text);

// A URL for logs: scheme, host, port and path, the query replaced by "?<redacted>" when present.
QString redactedUrl(const QUrl& url);

// Whether a host is this machine ("localhost", 127.0.0.0/8, ::1): the only place secrets may
// travel without TLS.
bool isLoopbackHost(const QString& host);

}  // namespace quillane
