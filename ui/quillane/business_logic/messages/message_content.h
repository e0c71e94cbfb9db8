#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace quillane {

// The waveform of an audio message's recording as the conversation draws it.
struct AudioWaveformData {
    QString format;
    std::int64_t sampleRate = 0;
    std::chrono::microseconds duration{0};
    std::vector<double> data;
    friend bool operator==(const AudioWaveformData&, const AudioWaveformData&) = default;
    // {"format", "sample_rate", "duration" (µs), "data"}.
    kit::Json toJson() const;
    // Numbers of any kind; the integers truncated. A value of the wrong type fails.
    static AudioWaveformData fromJson(const kit::Json& json);
};

// The metadata of an audio message's recording.
struct AudioMetadata {
    std::optional<AudioWaveformData> waveformResponse;
    std::chrono::microseconds duration{0};
    friend bool operator==(const AudioMetadata&, const AudioMetadata&) = default;
    // {"waveformResponse": object or null, "duration" (µs)}.
    kit::Json toJson() const;
    static AudioMetadata fromJson(const kit::Json& json);
    // The metadata in a JSON text (as a message's metadata holds it).
    static AudioMetadata fromJsonSting(const QString& text);
};

// The latest message about a task item.
struct MessageData {
    std::optional<QString> messageId;
    std::optional<QString> messageText;
    std::optional<QString> senderUuid;
    std::optional<QString> senderDisplayName;
    std::optional<QString> senderPhotoUrl;
    std::optional<zyn::UtcDateTime> createdAt;
    friend bool operator==(const MessageData&, const MessageData&) = default;
    kit::Json toJson() const;
    static MessageData fromJson(const kit::Json& json);
};

// A task item's summary with the latest message about it; the message takes no part in
// equality.
struct ItemData {
    std::optional<QString> checksum;
    std::optional<zyn::UtcDateTime> changedAt;
    std::optional<QString> title;
    std::optional<zyn::UtcDateTime> completedAt;
    std::optional<MessageData> messageData;
    friend bool operator==(const ItemData& a, const ItemData& b) {
        return a.checksum == b.checksum && a.changedAt == b.changedAt && a.title == b.title && a.completedAt == b.completedAt;
    }
    kit::Json toJson() const;
    static ItemData fromJson(const kit::Json& json);
};

}  // namespace quillane
