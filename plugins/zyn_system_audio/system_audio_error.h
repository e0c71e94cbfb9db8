#pragma once

#include "kit/async/exception.h"

#include <cstdint>
#include <string>

namespace quillane::plugins {

// A property of the sound server that a start reads, named by three four-character codes.
struct PropertyAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = 0;
    std::uint32_t element = 0;
    bool operator==(const PropertyAddress&) const = default;
};

// The four bytes of `value` from the most significant down, up to the first zero byte.
std::string fourCharString(std::uint32_t value);
// "<selector>/<scope>/main", or the element's four-character text instead of "main" when it
// is not 0.
std::string describeAddress(const PropertyAddress& address);

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// The one error of system-audio capture: a case, its code on the channel and its description.
class SystemAudioError : public kit::Exception {
public:
    enum class Case {
        processTapCreation,
        aggregateDeviceCreation,
        ioProcCreation,
        audioDeviceStart,
        audioDeviceStop,
        ioProcDestruction,
        aggregateDeviceDestruction,
        audioTapDestruction,
        dataSizeRead,
        dataRead,
        unsupportedOSVersion,
        sourceFormatCreation,
        targetFormatCreation,
        converterCreation,
        pcmBufferCreation,
        destinationBufferAllocation,
        channelDataRetrieval,
        onlySupportedForSystemObject,
    };

    // The cases that carry a status.
    static SystemAudioError withStatus(Case kind, std::int32_t status);
    static SystemAudioError withAddress(Case kind, PropertyAddress address, std::int32_t status);
    static SystemAudioError unsupportedOSVersion(std::string version);
    // The cases that carry nothing.
    static SystemAudioError of(Case kind);

    QString typeName() const override;
    Case kind() const { return kind_; }
    std::int32_t status() const { return status_; }
    const PropertyAddress& address() const { return address_; }
    // The code that the channel's error reply carries, such as "AUDIO_DEVICE_START_FAILED".
    const char* errorCode() const;
    // The description text that the reply carries as its message.
    std::string description() const;

private:
    SystemAudioError(Case kind, std::int32_t status, PropertyAddress address, std::string version);

    Case kind_;
    std::int32_t status_;
    PropertyAddress address_;
    std::string version_;
};

}  // namespace quillane::plugins
