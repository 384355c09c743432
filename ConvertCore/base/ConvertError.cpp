#include "ConvertError.h"

#include "Tools.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace plumo {

ConvertError ConvertError::fromErrno(int errnum) {
    switch (errnum) {
        case ENOSPC:
        case EDQUOT:
            return system(QStringLiteral("Il n’y a plus assez de place sur le disque."));
        case EACCES:
        case EPERM:
            return system(QStringLiteral("Plumo n’a pas le droit d’écrire ou de lire à cet endroit."));
        case EROFS:
            return system(QStringLiteral("Ce disque est en lecture seule."));
        case ENOENT:
            return system(QStringLiteral("Le fichier ou le dossier n’existe pas."));
        case ENAMETOOLONG:
            return system(QStringLiteral("Le nom du fichier est trop long."));
        default:
            return system(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

QString ConvertError::description() const {
    switch (case_) {
        case Case::exists:
            return QStringLiteral("« ") + QFileInfo(payload_).fileName() +
                   QStringLiteral(" » existe déjà : rien n’a été remplacé.");
        case Case::media:
            return QStringLiteral("La conversion a échoué : ") + payload_;
        case Case::unreadable:
            return QStringLiteral("Ce fichier ne s’ouvre pas comme une image.");
        case Case::noWebP:
            return Tools::noWebP();
        case Case::encode:
            return QStringLiteral("L’image n’a pas pu être écrite dans ce format.");
        case Case::noFFmpeg:
            return Tools::noFFmpeg();
        case Case::unreadableMedia:
            return QStringLiteral("Ce fichier ne s’ouvre pas comme une vidéo ou un son.");
        case Case::notMedia:
            return QStringLiteral("Ce fichier n’est ni une image, ni une vidéo, ni un son.");
        case Case::system:
            return payload_;
    }
    return {};
}

}  // namespace plumo
