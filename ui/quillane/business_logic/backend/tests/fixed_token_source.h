#pragma once

#include "ui/quillane/business_logic/backend/auth_token_source.h"

namespace quillane::testing {

// A token source that always hands out the same ID token (a stand-in user's), for the tests of
// REST clients.
class FixedTokenSource final : public AuthTokenSource {
public:
    explicit FixedTokenSource(QString token) : token_(std::move(token)) {}
    QCoro::Task<QString> getToken() override { co_return QString(token_); }  // a copy: the member stays

private:
    QString token_;
};

}  // namespace quillane::testing
