#include "kit/widgets/scope.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kit {
namespace {

struct Data {
    int value = 0;
    friend bool operator==(const Data&, const Data&) = default;
};

TEST(ScopeTest, LookupsFindTheNearestAncestorScope) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(Scope<Data>::maybeOf(leaf), nullptr);
    new Scope<Data>(&root, {1});
    EXPECT_EQ(Scope<Data>::maybeOf(leaf)->value, 1);
    new Scope<Data>(middle, {2});
    EXPECT_EQ(Scope<Data>::maybeOf(leaf)->value, 2);
    EXPECT_EQ(Scope<Data>::maybeOf(&root)->value, 1);
    // Another type's scope is not found.
    EXPECT_EQ(Scope<int>::maybeOf(leaf), nullptr);
}

TEST(ScopeTest, DependantsHearOnlyRealChangesAndFollowReparenting) {
    QWidget a, b;
    auto* scopeA = new Scope<Data>(&a, {1});
    new Scope<Data>(&b, {5});
    auto* holder = new QWidget(&a);
    auto* dependant = new QWidget(holder);
    int notified = 0;
    auto* dependency = new ScopeDependency<Data>(dependant, [&] { ++notified; });
    EXPECT_EQ(dependency->data()->value, 1);
    scopeA->setData({1});  // equal data: nobody rebuilds
    EXPECT_EQ(notified, 0);
    scopeA->setData({2});
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(dependency->data()->value, 2);
    // An ancestor of the dependant moves under another scope.
    holder->setParent(&b);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(dependency->data()->value, 5);
    scopeA->setData({3});
    EXPECT_EQ(notified, 2);
    holder->setParent(nullptr);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(dependency->data(), nullptr);
    delete holder;
}

}  // namespace
}  // namespace kit
