#include "kit/widgets/scope.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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

TEST(ScopeTest, ScopesOfManyTypesOnOneHostAreFoundApartAndNotAfterTheyEnd) {
    auto root = std::make_unique<QWidget>();
    auto* leaf = new QWidget(root.get());
    auto* data = new Scope<Data>(root.get(), {1});
    auto* number = new Scope<int>(root.get(), 7);
    auto* onLeaf = new Scope<int>(leaf, 8);
    EXPECT_EQ(Scope<Data>::on(root.get()), data);
    EXPECT_EQ(Scope<int>::on(root.get()), number);
    EXPECT_EQ(Scope<int>::nearest(leaf), onLeaf);
    EXPECT_EQ(Scope<Data>::nearest(leaf), data);
    EXPECT_EQ(Scope<Data>::on(leaf), nullptr);
    // A second scope of one type on one host: the first made is the one found, until it ends.
    auto* second = new Scope<Data>(root.get(), {2});
    EXPECT_EQ(Scope<Data>::maybeOf(leaf)->value, 1);
    delete data;
    EXPECT_EQ(Scope<Data>::nearest(leaf), second);
    delete onLeaf;
    EXPECT_EQ(*Scope<int>::maybeOf(leaf), 7);
    // The host's end takes its scopes with it: a widget made afterwards, wherever the
    // allocator puts it, is in no scope.
    root.reset();
    for (int i = 0; i < 16; ++i) {
        QWidget fresh;
        EXPECT_EQ(Scope<Data>::on(&fresh), nullptr);
        EXPECT_EQ(Scope<int>::on(&fresh), nullptr);
    }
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
