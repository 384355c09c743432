#pragma once

#include <QByteArray>

// What FFmpeg may open for Plumo, in the libraries and in the `ffmpeg` program alike: the
// demuxers of the video and sound kinds Plumo accepts, and local files only. Anything else (HLS
// and DASH playlists, concat lists, image sequences, network addresses) is refused, whatever the
// file's name says.
namespace plumo::Demuxers {

// Comma-separated names, as FFmpeg's `format_whitelist` takes them.
const QByteArray& accepted();

// As `protocol_whitelist` takes them.
const QByteArray& protocols();

}  // namespace plumo::Demuxers
