#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's attachment commands, through the window's attachment use cases:
//   {"method": "uploadFile", "path": "...", "fileName": "..." (optional), "attachmentId" (optional),
//    "owner": {<Owner>} (optional)} -> "attachmentId" once recorded, or "failure" (the
//    failure's text form) when the use case refused or could not record it
//   {"method": "deleteAttachments", "attachmentIds": ["..."]}
//   {"method": "undeleteAttachment", "attachmentId": "..."}
//   {"method": "downloadFile", "uri": "..."} or {"method": "downloadFile", "bytesBase64": "...",
//    "fileName": "..." (optional)} -> "file": {"fileName", "mimeType", "size", "sha256"} or null
//   {"method": "saveAttachment", "attachment": {<ZynAttachment>}, "path": "..."}: saved where
//    the save dialog would have been answered with `path`
//   {"method": "predefinedImages"} -> "avatars", "covers": the stored built-in images
ProbeCommands attachmentProbeCommands(DIContainer& container);

}  // namespace quillane
