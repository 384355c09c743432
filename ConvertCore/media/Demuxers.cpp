#include "media/Demuxers.h"

namespace plumo::Demuxers {

const QByteArray& accepted() {
    // By the extensions of media/MediaKind.cpp: mov also reads mp4, m4v, m4a, 3gp; matroska reads
    // webm; ogg reads opus and ogv; mp3 reads mp2; asf reads wmv and wma; mpegts reads m2ts.
    static const QByteArray list =
        "mov,matroska,avi,ogg,wav,w64,aiff,flac,mp3,aac,ac3,eac3,mpegts,mpeg,mpegvideo,m4v,"
        "asf,flv,dv,caf,amr,amrnb,amrwb,au";
    return list;
}

const QByteArray& protocols() {
    static const QByteArray list = "file";
    return list;
}

}  // namespace plumo::Demuxers
