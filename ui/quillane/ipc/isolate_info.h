#pragma once

#include "kit/codec/value.h"
#include "kit/engine/binary_messenger.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

namespace quillane {

// Which application an engine belongs to.
enum class Module { unknown, quillane, zynhelper };

// "Module.<name>"
QString toString(Module module);

// The engine's role as the host reports it. Until the host has answered, an engine reads as
// {unknown, false, -1, false}: a client role.
struct IsolateInfo {
    Module module = Module::unknown;
    bool isHotRestart = false;
    std::int64_t engineHandle = -1;
    bool isServer = false;

    // Reads the answer of "getIsolateInfo". The module name is compared in lower case; a name
    // that matches none makes a quillane engine. Throws kit::FormatException when a field has the
    // wrong kind.
    static IsolateInfo deserialize(const panecraft::Value& map);
    // "IsolateInfo{module: Module.<name>, isHotRestart: <bool>, engineHandle: <n>, isServer: <bool>}"
    QString toString() const;
    bool operator==(const IsolateInfo&) const = default;
};

inline constexpr const char* kAppStateChannel = "zynshell/app-state";

// Asks the host for this engine's role: "getIsolateInfo" on "zynshell/app-state".
QCoro::Task<IsolateInfo> queryIsolateInfo(kit::BinaryMessenger& messenger);

}  // namespace quillane
