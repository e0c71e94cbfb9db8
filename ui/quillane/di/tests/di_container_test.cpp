/*
 * Exercises DIContainer with small local types, from registering a builder to resolving it and to
 * each way a request can fail. The fixture fills its container in SetUp with a lazy singleton and
 * a factory that asks the same container for that singleton, so one get can run nested builders.
 * The tests compare pointers and count builder runs to tell a kept object from a fresh one. They
 * also pin what escapes from get and what maybeGet returns for a missing type, a throwing builder
 * and two builders that need each other.
 */
#include "ui/quillane/di/di_container.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

struct Repository {
    virtual ~Repository() = default;
    virtual int answer() const = 0;
};
struct DatabaseRepository final : Repository {
    int answer() const override { return 42; }
};
// Holds its dependency as a shared pointer, so a test can see whether two use cases were handed
// the same repository object.
struct UseCase {
    std::shared_ptr<Repository> repository;
};
// The type argument is part of the registration key, which the tests show by registering only the
// TaskEvent instance.
template <class T>
struct SyncEngine {
    T marker{};
};
struct TaskEvent {};
struct BoxEvent {};
// Declared ahead because B and A name each other; a shared_ptr member accepts a type that is still
// incomplete.
struct A;
struct B {
    std::shared_ptr<A> a;
};
struct A {
    std::shared_ptr<B> b;
};

class DIContainerTest : public ::testing::Test {
protected:
    DIContainer container;
    // Starts at 0 for each test, since GoogleTest constructs a new fixture per test.
    int repositoryBuilds = 0;

    void SetUp() override {
        // Nothing is built here. The builder captures the fixture to count its runs, and it lives
        // in a container that the same fixture owns.
        container.registerLazySingleton<Repository>([this](DIContainer&) {
            ++repositoryBuilds;
            return std::make_shared<DatabaseRepository>();
        });
        // Resolves the repository through the container passed to it, so the nested request goes
        // through the same registry and lifetime rules as the outer one.
        container.registerFactory<UseCase>(
            [](DIContainer& c) { return std::make_shared<UseCase>(UseCase{c.get<Repository>()}); });
    }
};

TEST_F(DIContainerTest, LifetimesDecideWhoGetsWhichObject) {
    const auto first = container.get<UseCase>();
    const auto second = container.get<UseCase>();
    // Two requests to a factory give two objects, while the singleton inside both is the same one.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->repository, second->repository);
    EXPECT_EQ(first->repository->answer(), 42);
    // Two use cases each asked for a repository, yet the builder ran once: the first request built
    // it and the second received the kept object.
    EXPECT_EQ(repositoryBuilds, 1);
    auto given = std::make_shared<SyncEngine<TaskEvent>>();
    // Registers an object that already exists, so get must return this very pointer and not an
    // equal copy.
    container.registerSingleton<SyncEngine<TaskEvent>>(given);
    EXPECT_EQ(container.get<SyncEngine<TaskEvent>>(), given);
    // Each template instance is its own key.
    EXPECT_FALSE(container.isRegistered<SyncEngine<BoxEvent>>());
    // For an unregistered type maybeGet answers with null, where get throws.
    EXPECT_EQ(container.maybeGet<SyncEngine<BoxEvent>>(), nullptr);
    try {
        container.get<SyncEngine<BoxEvent>>();
        // Reached only when get returns normally, so a missing exception cannot pass unnoticed.
        ADD_FAILURE();
    } catch (const DependencyException& e) {
        // The full text is compared, including the anonymous namespace and the template argument.
        // Moving or renaming these test types changes the expected string.
        EXPECT_EQ(e.message().toStdString(), "No registration for type quillane::(anonymous namespace)::SyncEngine<quillane::(anonymous namespace)::BoxEvent>");
    }
    // SetUp has already registered UseCase, and a second registration for the same type is refused
    // rather than replacing the first.
    EXPECT_THROW(container.registerFactory<UseCase>([](DIContainer&) { return std::make_shared<UseCase>(); }),
                 DependencyException);
}

TEST_F(DIContainerTest, ABuilderFailureReachesEveryRequestAboveIt) {
    // A separate container is needed because the fixture's own already has builders for both
    // types.
    DIContainer failing;
    int attempts = 0;
    failing.registerLazySingleton<Repository>([&](DIContainer&) -> std::shared_ptr<Repository> {
        // The first run throws and later runs succeed: attempts becomes 1 on the failing get and 2
        // on the retry.
        if (++attempts == 1) throw kit::StateError("Client must not create an instance of ZynDatabase");
        return std::make_shared<DatabaseRepository>();
    });
    failing.registerFactory<UseCase>([](DIContainer& c) { return std::make_shared<UseCase>(UseCase{c.get<Repository>()}); });
    try {
        failing.get<UseCase>();
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        // The error starts in the repository builder, passes through the use case factory and
        // arrives with its type and text unchanged, not wrapped in a DependencyException.
        EXPECT_EQ(e.message(), "Client must not create an instance of ZynDatabase");
    }
    // A failed lazy singleton is not kept; the next request builds it again.
    ASSERT_NE(failing.maybeGet<UseCase>(), nullptr);
    // One failed build plus one successful build. A count of 1 would mean that the retry never
    // reached the builder.
    EXPECT_EQ(attempts, 2);
}

TEST_F(DIContainerTest, BuildersThatNeedEachOtherFailInsteadOfRecursing) {
    // Building A requests B, whose builder requests A again before the first A is finished. Mixing
    // a lazy singleton with a factory shows that the check covers a cycle across both lifetimes.
    container.registerLazySingleton<A>([](DIContainer& c) { return std::make_shared<A>(A{c.get<B>()}); });
    container.registerFactory<B>([](DIContainer& c) { return std::make_shared<B>(B{c.get<A>()}); });
    try {
        container.get<A>();
        ADD_FAILURE();
    } catch (const DependencyException& e) {
        // The message lists the requests in order from the outermost one and ends with the type
        // that closed the loop, so A appears at both ends.
        EXPECT_EQ(e.message().toStdString(),
                  "Dependency cycle: quillane::(anonymous namespace)::A -> quillane::(anonymous namespace)::B -> "
                  "quillane::(anonymous namespace)::A");
    }
    // B is registered but cannot be built, since its path runs B, A, B. Here maybeGet turns the
    // cycle into null instead of letting the exception out.
    EXPECT_EQ(container.maybeGet<B>(), nullptr);
    // The registry is usable after the failure: nothing is left marked as being built.
    EXPECT_NE(container.get<UseCase>(), nullptr);
}

}  // namespace
}  // namespace quillane
