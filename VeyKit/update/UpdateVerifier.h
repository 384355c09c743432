#pragma once

#include "update/UpdateFeed.h"

#include <optional>

namespace vey {

// The Ed25519 public key (32 bytes) that release files are signed for, built into the program.
QByteArray builtInUpdateKey();

// Checks a downloaded file against its feed before any of it runs: size, then SHA-256, then the
// Ed25519 signature over the whole file. None when it passes all three.
std::optional<UpdateError> verifyDownload(const QString& path, const UpdateFeed& feed,
                                          const QByteArray& publicKey);

}  // namespace vey
