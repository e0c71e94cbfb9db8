/*
 * Records stream events as plain strings, so a test can check a whole sequence, including where
 * errors and done fall, with one equality test. The callbacks hold a pointer to the recorder, so
 * it must stay at its address for as long as a subscription can still deliver.
 */
#pragma once

#include "kit/async/exception.h"
#include "kit/async/stream.h"

#include <sstream>
#include <string>
#include <vector>

namespace kit::testing {

// Writes the events a listener receives as "1", "error:<message>" and "done", in order.
class StreamRecorder {
public:
    template <class T>
    StreamListener<T> listener() {
        return {[this](const T& value) { events.push_back(text(value)); },
                [this](std::exception_ptr e) { events.push_back("error:" + describeException(e).toStdString()); },
                [this] { events.push_back("done"); }};
    }
    template <class T>
    Subscription listenTo(const Stream<T>& stream) {
        return stream.listen(listener<T>());
    }

    std::vector<std::string> events;

private:
    template <class T>
    static std::string text(const T& value) {
        // Strings have begin() and end() too, so the conversion test keeps them out of the list
        // form; a vector {1, 2} becomes "[1,2]".
        if constexpr (requires { value.begin(); value.end(); } && !std::is_convertible_v<T, std::string>) {
            std::string out = "[";
            for (const auto& item : value) out += (out.size() > 1 ? "," : "") + text(item);
            return out + "]";
        } else {
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }
};

using Events = std::vector<std::string>;

inline std::exception_ptr failure(const char* message) {
    return std::make_exception_ptr(StateError(QString::fromUtf8(message)));
}

}  // namespace kit::testing
