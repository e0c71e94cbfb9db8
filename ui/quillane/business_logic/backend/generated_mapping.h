#pragma once

#include "kit/json/json.h"

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace quillane {

// One engine's map from a generated model type to its JSON factory. It starts empty; each
// endpoint operation of a generated API adds its response model's factory just before it sends,
// when the type is not there yet. Entries are never removed.
class GeneratedMapping {
public:
    using Factory = std::function<std::any(const kit::Json&)>;

    template <class M>
    void addIfAbsent() {
        add(typeid(M), [](const kit::Json& json) { return std::any(M::fromJson(json)); });
    }
    template <class M>
    bool contains() const {
        return entries_.contains(typeid(M));
    }
    std::size_t size() const { return entries_.size(); }

    // The factory's model for the object; nothing when the type has no factory.
    std::optional<std::any> create(std::type_index type, const kit::Json& object) const;

private:
    void add(std::type_index type, Factory factory);

    std::unordered_map<std::type_index, Factory> entries_;
};

template <class T>
struct IsModelList : std::false_type {};
template <class T>
struct IsModelList<std::vector<T>> : std::true_type {};

// Turns decoded JSON into the type an operation answers with, through the engine's
// GeneratedMapping: an array loses its null elements and each remaining element is decoded;
// kit::Json (a map or list left untyped) is handed back unchanged; an object becomes the model
// made by the factory of its type. An object whose type has no factory fails with
// kit::StateError "Could not find factory for type <T>. ..."; any other value where a model or
// a list is expected fails with kit::FormatException.
class CustomJsonDecoder {
public:
    explicit CustomJsonDecoder(std::shared_ptr<const GeneratedMapping> mapping) : mapping_(std::move(mapping)) {}

    template <class T>
    T decode(const kit::Json& value) const {
        if constexpr (std::is_same_v<T, kit::Json>) {
            return value;
        } else if constexpr (IsModelList<T>::value) {
            if (!value.is_array()) throwNotA("a JSON array", value);
            T list;
            for (const auto& element : value) {
                if (!element.is_null()) list.push_back(decode<typename T::value_type>(element));
            }
            return list;
        } else {
            if (!value.is_object()) throwNotA("a JSON object", value);
            auto made = mapping_->create(typeid(T), value);
            if (!made) throwNoFactory(T::typeName());
            return std::any_cast<T>(std::move(*made));
        }
    }

    // The text a missing factory fails with.
    static QString noFactoryMessage(const QString& typeName);

private:
    [[noreturn]] static void throwNotA(const char* expected, const kit::Json& value);
    [[noreturn]] static void throwNoFactory(const QString& typeName);

    std::shared_ptr<const GeneratedMapping> mapping_;
};

}  // namespace quillane
