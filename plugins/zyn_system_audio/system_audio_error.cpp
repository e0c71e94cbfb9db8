/*
 * Turns a failure case and its values into the error code for the channel and a readable sentence.
 * One table supplies both, indexed by the case's position in the enum, so rows and enumerators
 * must stay in the same order. The factories fill the values that a case doesn't use with zeros or
 * empty text and meet in the private constructor. That constructor builds the exception's message
 * with the same function that description() calls later, so the two texts agree.
 */
#include "plugins/zyn_system_audio/system_audio_error.h"

#include <array>

namespace quillane::plugins {
namespace {

struct CaseText {
    const char* code;
    const char* text;  // the description, or its part before the values
};

using Case = SystemAudioError::Case;

// A new case needs its row at the enumerator's own position and a larger size here. With the size
// raised but a row missing, this still compiles and leaves null pointers in the last entry.
constexpr std::array<CaseText, 18> kCases{{
    {"PROCESS_TAP_CREATION_FAILED", "Process tap creation failed with error "},
    {"AGGREGATE_DEVICE_CREATION_FAILED", "Failed to create aggregate device: "},
    {"IO_PROC_CREATION_FAILED", "Failed to create device I/O proc: "},
    {"AUDIO_DEVICE_START_FAILED", "Failed to start audio device: "},
    {"AUDIO_DEVICE_STOP_FAILED", "Failed to stop audio device: "},
    {"IO_PROC_DESTRUCTION_FAILED", "Failed to destroy device I/O proc: "},
    {"AGGREGATE_DEVICE_DESTRUCTION_FAILED", "Failed to destroy aggregate device: "},
    {"AUDIO_TAP_DESTRUCTION_FAILED", "Failed to destroy audio tap: "},
    {"DATA_SIZE_READ_FAILED", "Error reading data size for "},
    {"DATA_READ_FAILED", "Error reading data for "},
    {"UNSUPPORTED_OS_VERSION", "Minimum supported macOS version: "},
    {"SOURCE_FORMAT_CREATION_FAILED", "Failed to create source AVAudioFormat."},
    {"TARGET_FORMAT_CREATION_FAILED", "Failed to create target AVAudioFormat."},
    {"CONVERTER_CREATION_FAILED", "Could not create AVAudioConverter."},
    {"PCM_BUFFER_CREATION_FAILED", "Failed to create PCM buffer from tap data."},
    {"DESTINATION_BUFFER_ALLOCATION_FAILED", "Couldn't allocate destination buffer."},
    {"CHANNEL_DATA_RETRIEVAL_FAILED", "Could not retrieve audio channel data."},
    {"ONLY_SUPPORTED_FOR_SYSTEM_OBJECT", "Only supported for the system object."},
}};

std::string describe(Case kind, std::int32_t status, const PropertyAddress& address, const std::string& version) {
    const std::string head = kCases[std::size_t(kind)].text;
    // The first eight enumerators, up to audioTapDestruction, carry just a status, so one
    // comparison covers them and their place in the enum matters. Status 6 with audioDeviceStart
    // gives "Failed to start audio device: 6."
    if (kind <= Case::audioTapDestruction) return head + std::to_string(status) + ".";
    if (kind == Case::dataSizeRead || kind == Case::dataRead)
        return head + describeAddress(address) + ": " + std::to_string(status) + ".";
    if (kind == Case::unsupportedOSVersion) return head + version + ".";
    // The other seven cases have a complete sentence in the table, with its full stop.
    return head;
}

}  // namespace

std::string fourCharString(std::uint32_t value) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char byte = char((value >> shift) & 0xff);
        // A zero byte ends the text even when more bytes follow: 0x6d61696e gives "main",
        // 0x61620063 gives "ab", and 1 gives an empty text.
        if (byte == 0) break;
        text.push_back(byte);
    }
    return text;
}

std::string describeAddress(const PropertyAddress& address) {
    return fourCharString(address.selector) + "/" + fourCharString(address.scope) + "/" +
           (address.element == 0 ? std::string("main") : fourCharString(address.element));
}

SystemAudioError::SystemAudioError(Case kind, std::int32_t status, PropertyAddress address, std::string version)
    : kit::Exception(QString::fromStdString(describe(kind, status, address, version))),
      kind_(kind),
      status_(status),
      address_(address),
      version_(std::move(version)) {}

SystemAudioError SystemAudioError::withStatus(Case kind, std::int32_t status) { return SystemAudioError(kind, status, {}, {}); }

SystemAudioError SystemAudioError::withAddress(Case kind, PropertyAddress address, std::int32_t status) {
    return SystemAudioError(kind, status, address, {});
}

SystemAudioError SystemAudioError::unsupportedOSVersion(std::string version) {
    return SystemAudioError(Case::unsupportedOSVersion, 0, {}, std::move(version));
}

SystemAudioError SystemAudioError::of(Case kind) { return SystemAudioError(kind, 0, {}, {}); }

QString SystemAudioError::typeName() const { return QStringLiteral("SystemAudioError"); }

const char* SystemAudioError::errorCode() const { return kCases[std::size_t(kind_)].code; }

std::string SystemAudioError::description() const { return describe(kind_, status_, address_, version_); }

}  // namespace quillane::plugins
