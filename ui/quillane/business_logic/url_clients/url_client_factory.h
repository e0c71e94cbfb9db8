#pragma once

#include "ui/quillane/business_logic/url_clients/url_client.h"

#include <QSet>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class HttpRequestHeadersGenerator;

// Makes one UrlClient per request, carrying the generated headers of that moment. The ID token
// is asked for every time; the client sends it only to `bearerHosts` over https (and loopback).
class UrlClientFactory {
public:
    UrlClientFactory(std::shared_ptr<HttpRequestHeadersGenerator> headers, QSet<QString> bearerHosts,
                     UrlClient::BearerRule bearerRule = {})
        : headers_(std::move(headers)), bearerHosts_(std::move(bearerHosts)), bearerRule_(std::move(bearerRule)) {}

    QCoro::Task<std::unique_ptr<UrlClient>> create();

private:
    std::shared_ptr<HttpRequestHeadersGenerator> headers_;
    QSet<QString> bearerHosts_;
    UrlClient::BearerRule bearerRule_;
};

}  // namespace quillane
