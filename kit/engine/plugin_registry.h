#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kit {

class EngineInstance;
class BinaryMessenger;

// What a native plug-in gets when it is registered with one engine: that engine's platform-side
// messenger, on which it installs its channels.
class PluginRegistrar {
public:
    PluginRegistrar(EngineInstance& engine, std::string pluginName) : engine_(engine), name_(std::move(pluginName)) {}
    BinaryMessenger& messenger() const;
    EngineInstance& engine() const { return engine_; }
    const std::string& pluginName() const { return name_; }

private:
    EngineInstance& engine_;
    std::string name_;
};

using PluginRegisterFunction = std::function<void(PluginRegistrar&)>;

// The process-wide table of plug-in classes, keyed by class name (the host's plug-in table names
// a class per plug-in). Registering a name twice keeps the first class.
class PluginRegistry {
public:
    static PluginRegistry& global();

    bool registerClass(const std::string& className, PluginRegisterFunction registerWithRegistrar);
    // The class's registration function, or an empty one when no class has that name.
    PluginRegisterFunction find(const std::string& className) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, PluginRegisterFunction> classes_;
};

}  // namespace kit
