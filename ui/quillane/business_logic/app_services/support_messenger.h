#pragma once

// The support messenger's identity hash and the help centre's links. The in-app messenger is
// switched off here: the service is the anonymous one, which only fetches the hash.
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class AccountRepository;
class ErrorReportingService;
class GetUserByIdUseCase;
class IntercomRepository;
class ZynBackend;

// The messenger platform a hash is asked for; always `web` here.
enum class IntercomPlatform { web };
QString intercomPlatformName(IntercomPlatform platform);  // "web"

enum class IntercomHashSource { local, remote };

struct IntercomUserHash {
    QString hash;
    IntercomHashSource source = IntercomHashSource::local;
    friend bool operator==(const IntercomUserHash&, const IntercomUserHash&) = default;
};

class IntercomService {
public:
    virtual ~IntercomService() = default;
    // The backend's hash for the platform; none when it has none or the request failed.
    virtual QCoro::Task<std::optional<QString>> userHash(IntercomPlatform platform) = 0;
    virtual bool intercomMessengerEnabled() const = 0;
    // Tells the messenger who the signed-in user is.
    virtual QCoro::Task<> verifyIdentity(QString accountId, QString userHash) = 0;
};

// No messenger: the hash from the backend's "/account/hash" (a status outside 200 to 299 is
// reported with ["intercom", "get user hash", "<status>"] and gives none), and nothing else.
class AnonymousIntercomService final : public IntercomService {
public:
    AnonymousIntercomService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<ErrorReportingService> errorReporting)
        : backend_(std::move(backend)), errorReporting_(std::move(errorReporting)) {}
    QCoro::Task<std::optional<QString>> userHash(IntercomPlatform platform) override;
    bool intercomMessengerEnabled() const override { return false; }
    QCoro::Task<> verifyIdentity(QString, QString) override { co_return; }

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// The stored hash ("intercomUserHash"), else the backend's, which is then stored.
class GetIntercomUserHashUseCase {
public:
    GetIntercomUserHashUseCase(std::shared_ptr<IntercomRepository> repository, std::shared_ptr<IntercomService> service)
        : repository_(std::move(repository)), service_(std::move(service)) {}
    QCoro::Task<std::optional<IntercomUserHash>> call(IntercomPlatform platform) const;

private:
    std::shared_ptr<IntercomRepository> repository_;
    std::shared_ptr<IntercomService> service_;
};

// A set-up step of the signed-in user: with the account's id and its hash for `web`, the
// messenger's identity verification.
class EnableIntercomIdentityVerificationUseCase {
public:
    EnableIntercomIdentityVerificationUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<GetIntercomUserHashUseCase> hash,
                                              std::shared_ptr<IntercomService> service)
        : account_(std::move(account)), hash_(std::move(hash)), service_(std::move(service)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<GetIntercomUserHashUseCase> hash_;
    std::shared_ptr<IntercomService> service_;
};

class GetIntercomMessengerEnabledUseCase {
public:
    explicit GetIntercomMessengerEnabledUseCase(std::shared_ptr<IntercomService> service) : service_(std::move(service)) {}
    bool call() const;

private:
    std::shared_ptr<IntercomService> service_;
};

// The help centre's addresses (deployment settings): its start page and its redirect endpoint
// for signed-in users.
struct HelpCenterAddresses {
    QString baseUrl;
    QString redirectUrl;
};

// The help centre's link: for a signed-in user with a hash and a user record, the redirect
// endpoint with the user's id, hash, e-mail and name (only the name encoded, as the endpoint
// expects); otherwise, and on any failure (reported), the start page or its report-an-issue form.
class GetHelpCenterUrlUseCase {
public:
    GetHelpCenterUrlUseCase(std::shared_ptr<GetIntercomUserHashUseCase> hash, std::shared_ptr<GetUserByIdUseCase> users,
                            std::shared_ptr<AccountRepository> account, std::shared_ptr<ErrorReportingService> errorReporting,
                            HelpCenterAddresses addresses)
        : hash_(std::move(hash)), users_(std::move(users)), account_(std::move(account)), errorReporting_(std::move(errorReporting)),
          addresses_(std::move(addresses)) {}
    QCoro::Task<QString> call(IntercomPlatform platform, bool reportAnIssue = false) const;

private:
    std::shared_ptr<GetIntercomUserHashUseCase> hash_;
    std::shared_ptr<GetUserByIdUseCase> users_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    HelpCenterAddresses addresses_;
};

}  // namespace quillane
