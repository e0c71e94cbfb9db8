#pragma once

#include "ui/quillane/business_logic/url_clients/url_client.h"

#include <QString>

namespace quillane {

// The log text of one UrlClient response:
// "Request: <method> <url>\nResponse: <status> <message>\nBody: <data>", with
// "\nError: <data>" added for statuses 400 to 599. A missing status is -1, a missing message
// "<Unknown Message>", missing data "null"; line breaks of the data become blanks. The URL's
// query, tokens, e-mail addresses and the values of "api_key" members are redacted.
class UrlRequestLogBuilder {
public:
    QString call(const UrlResponse& response) const;
};

}  // namespace quillane
