/*
 * Drives the favicon service with a scripted endpoint and a recording error reporter in place of
 * the real ones. A fetch first turns the domain into a host path segment, then asks the endpoint,
 * and ends in a URL or in nothing. The tests tell the three kinds of nothing apart by what was
 * recorded: an unknown icon leaves a request, a failure a report, and a refused domain neither.
 */
#include "ui/quillane/utils/favicon_service.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace quillane {
namespace {

// The backend client's side of the icon endpoint, answering with a scripted response.
class ScriptedFavIconApi final : public FavIconApi {
public:
    // The request is recorded before the answer runs, so it is kept even when the answer throws;
    // the exception then reaches the service through the awaited task.
    QCoro::Task<FavIconApiResponse> favIconDomainGet(QString domainSegment) override {
        requested.append(domainSegment);
        co_return answer();
    }
    QStringList requested;
    std::function<FavIconApiResponse()> answer = [] { return FavIconApiResponse{true, {}, {}}; };
};

class RecordingErrorReporter final : public ErrorReporter {
public:
    // Exceptions are kept as their description, which can be compared and tested for being empty.
    void logException(std::exception_ptr error, const QString&, const QStringList& fingerprint) override {
        reports.append({kit::describeException(error), fingerprint});
    }
    QList<std::pair<QString, QStringList>> reports;
};

class FaviconServiceTest : public ::testing::Test {
protected:
    std::optional<QString> fetch(const QString& domain) {
        return kit::runPostedUntilDone(service.fetchFavicon(domain));
    }
    ScriptedFavIconApi api;
    RecordingErrorReporter errors;
    // Stays last, because its initializer uses the two members above.
    FaviconService service{api, errors};
};

TEST_F(FaviconServiceTest, AnswersTheUrlTheBackendKnows) {
    api.answer = [] { return FavIconApiResponse{true, QStringLiteral("https://icons/x.png"), {}}; };
    EXPECT_EQ(fetch(QStringLiteral("example.com")), QStringLiteral("https://icons/x.png"));
    // Success without a URL is an ordinary result, so it must not be reported.
    api.answer = [] { return FavIconApiResponse{true, std::nullopt, {}}; };
    EXPECT_EQ(fetch(QStringLiteral("example.com")), std::nullopt);
    // The repeated domain is asked for again instead of being answered from the first result.
    EXPECT_EQ(api.requested, (QStringList{QStringLiteral("example.com"), QStringLiteral("example.com")}));
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(FaviconServiceTest, FailuresYieldAbsentAndOneReportWithTheDomainFingerprint) {
    // The three ways to fail: the call throws, the response carries an error, or it is merely
    // marked unsuccessful. The URL in the second must not be returned.
    const std::function<FavIconApiResponse()> failures[] = {
        []() -> FavIconApiResponse { throw kit::StateError(QStringLiteral("timed out")); },
        [] {
            return FavIconApiResponse{false, QStringLiteral("ignored"),
                                      std::make_exception_ptr(std::runtime_error("status 500"))};
        },
        [] { return FavIconApiResponse{false, std::nullopt, {}}; },
    };
    for (const auto& failure : failures) {
        // Cleared in each round, so the size below counts the reports of one failure.
        errors.reports.clear();
        api.answer = failure;
        EXPECT_EQ(fetch(QStringLiteral("Example.com")), std::nullopt);
        ASSERT_EQ(errors.reports.size(), 1);
        EXPECT_EQ(errors.reports[0].second,
                  (QStringList{QStringLiteral("favicon"), QStringLiteral("Example.com")}));
    }
    // These reports come from the last failure, whose response held no exception, yet the report
    // still has a description.
    EXPECT_FALSE(errors.reports[0].first.isEmpty());
}

TEST_F(FaviconServiceTest, OnlyHostNamesAreSentAsOnePathSegment) {
    // Letters become lower case, one final dot is dropped and non-ASCII names take their Punycode
    // form, so both spellings of the bücher host give the same segment.
    const std::pair<const char16_t*, const char*> accepted[] = {
        {u"example.com", "example.com"},
        {u"Sub.Example.COM", "sub.example.com"},
        {u"example.com.", "example.com"},
        {u"xn--bcher-kva.example", "xn--bcher-kva.example"},
        {u"bücher.example", "xn--bcher-kva.example"},
        {u"a-b.c1", "a-b.c1"},
        {u"localhost", "localhost"},
    };
    for (const auto& [domain, segment] : accepted) {
        EXPECT_EQ(FaviconService::hostPathSegment(QString::fromUtf16(domain)), QLatin1StringView(segment))
            << QString::fromUtf16(domain).toStdString();
    }
    // One character over the 63 that DNS allows in a label.
    const QString longLabel(64, QLatin1Char('a'));
    QString longHost;
    // 64 times 4 plus the final com makes 259 characters, over the DNS limit for a name, with each
    // label short enough.
    for (int i = 0; i < 64; ++i) longHost += QStringLiteral("abc.");
    const QString rejected[] = {
        QString(), QStringLiteral("."), QStringLiteral("../admin"), QStringLiteral("a/b"),
        QStringLiteral("a?b=c"), QStringLiteral("a#b"), QStringLiteral("%2e%2e"),
        QStringLiteral("ex ample.com"), QStringLiteral("a..b"), QStringLiteral("-a.com"),
        QStringLiteral("a-.com"), QStringLiteral("a_b.com"), QStringLiteral("user@host.com"),
        QStringLiteral("host.com:80"), QStringLiteral("a.com\n"), longLabel + QStringLiteral(".com"),
        longHost + QStringLiteral("com")};
    for (const QString& domain : rejected) {
        EXPECT_EQ(FaviconService::hostPathSegment(domain), std::nullopt) << domain.toStdString();
        EXPECT_EQ(fetch(domain), std::nullopt);
    }
    // Refused domains stop before the endpoint and do not count as errors.
    EXPECT_TRUE(api.requested.isEmpty());
    EXPECT_TRUE(errors.reports.isEmpty());
}

}  // namespace
}  // namespace quillane
