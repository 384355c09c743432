#pragma once

#include "update/UpdateFeed.h"

#include <optional>

namespace vey {

// The Ed25519 public key (32 bytes) that release files are signed for, built into the program.
QByteArray builtInUpdateKey();

// Checks the feed's signature over its manifest (UpdateFeed::manifest): the version it announces
// is then the maker's, before anything is offered or downloaded. None when it holds.
std::optional<UpdateError> verifyManifest(const UpdateFeed& feed, const QString& appName,
                                          const QByteArray& publicKey);

// Checks a downloaded file against its feed before any of it runs: size, then SHA-256, then the
// signature of the manifest that names that hash. None when it passes all three.
std::optional<UpdateError> verifyDownload(const QString& path, const UpdateFeed& feed,
                                          const QString& appName, const QByteArray& publicKey);

}  // namespace vey
