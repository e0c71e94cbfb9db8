/*
 * Keeps a thread-local pointer that a HostPlatformScope aims at its own copy and puts back when it
 * ends, so nested scopes must end in reverse order and do not affect other threads.
 */
#include "ui/zyn_utils/host_platform.h"

namespace zyn {
namespace {

thread_local const HostPlatform* tCurrentPlatform = nullptr;

constexpr char kWeightAxis[] = "wght";
constexpr double kBoldWeight = 620;

}  // namespace

const HostPlatform& hostPlatform() {
    static const HostPlatform defaultPlatform;
    return tCurrentPlatform ? *tCurrentPlatform : defaultPlatform;
}

HostPlatformScope::HostPlatformScope(HostPlatform platform)
    : platform_(std::move(platform)), previous_(tCurrentPlatform) {
    tCurrentPlatform = &platform_;
}

HostPlatformScope::~HostPlatformScope() { tCurrentPlatform = previous_; }

QList<FontVariation> boldFontVariation() { return {FontVariation{QString::fromLatin1(kWeightAxis), kBoldWeight}}; }

}  // namespace zyn
