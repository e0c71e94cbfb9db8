/*
 * Stores the registry's rows and turns requests into objects. add() files a row under its type and
 * its readable name, and get<T>() and getByName() both end in resolve(). A builder receives this
 * container and calls back into resolve() for its collaborators, so requests nest as the
 * dependencies do. The building flags and resolving_ mirror that nesting, which is how a cycle is
 * caught.
 */
#include "ui/quillane/di/di_container.h"

#include "ui/quillane/ipc/engine_context.h"

#include <cxxabi.h>

#include <cstdlib>

namespace quillane {

QString DependencyException::typeName() const { return QStringLiteral("DependencyException"); }

QString demangledTypeName(const char* mangledName) {
    int status = 0;
    // The null buffer makes the call allocate its result, hence the free below; freeing null after
    // a failure does nothing.
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangledName);
    std::free(demangled);
    return name;
}

DIContainer& DIContainer::of(EngineContext& context) {
    return context.object<DIContainer>([] { return std::make_shared<DIContainer>(); });
}

void DIContainer::add(const Key& key, Lifetime lifetime, ErasedBuilder build, std::shared_ptr<void> instance) {
    const QString name = demangledTypeName(key.mangledName);
    // Checked before the first insertion, so a refused type leaves the rows, names and order
    // unchanged.
    if (rows_.contains(key.type)) throw DependencyException(QStringLiteral("Type %1 is already registered").arg(name));
    rows_.emplace(key.type, Row{lifetime, std::move(build), std::move(instance), name});
    typesByName_.emplace(name, key.type);
    order_.push_back(name);
}

std::shared_ptr<void> DIContainer::getByName(const QString& typeName) {
    const auto found = typesByName_.find(typeName);
    if (found == typesByName_.end()) throw DependencyException(QStringLiteral("No registration for type %1").arg(typeName));
    // The row exists, so resolve() never needs the mangled name.
    return resolve(Key{found->second, nullptr});
}

std::shared_ptr<void> DIContainer::resolve(const Key& key) {
    const auto found = rows_.find(key.type);
    if (found == rows_.end()) {
        throw DependencyException(QStringLiteral("No registration for type %1").arg(demangledTypeName(key.mangledName)));
    }
    // Rows are never removed, and references into the node-based map survive insertions.
    Row& row = found->second;
    if (row.lifetime == Lifetime::singleton && !row.instance) {
        throw DependencyException(QStringLiteral("Singleton %1 was registered without an object").arg(row.typeName));
    }
    if (row.instance) return row.instance;
    if (row.building) {
        // If X asks for A, A for B and B for A, resolving_ holds X, A, B. The part before A is cut
        // and the message reads A -> B -> A.
        QStringList chain = resolving_.mid(resolving_.indexOf(row.typeName));
        chain.push_back(row.typeName);
        throw DependencyException(QStringLiteral("Dependency cycle: %1").arg(chain.join(QStringLiteral(" -> "))));
    }
    row.building = true;
    resolving_.push_back(row.typeName);
    std::shared_ptr<void> object;
    try {
        object = row.build(*this);
    } catch (...) {
        // Without this reset, a later request would be reported as a cycle instead of building
        // again.
        row.building = false;
        resolving_.pop_back();
        throw;
    }
    row.building = false;
    resolving_.pop_back();
    if (row.lifetime == Lifetime::lazySingleton) row.instance = object;
    return object;
}

}  // namespace quillane
