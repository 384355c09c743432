#include "ConvertError.h"

#include "Tools.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>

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
        case EISDIR:
            return system(QStringLiteral("C’est un dossier, pas un fichier."));
        case ENOTDIR:
            return system(QStringLiteral("Un élément du chemin n’est pas un dossier."));
        case ELOOP:
            return system(QStringLiteral("Le chemin tourne en rond entre des liens symboliques."));
        case EEXIST:
            return system(QStringLiteral("Un fichier de ce nom existe déjà."));
        case EMFILE:
        case ENFILE:
            return system(QStringLiteral("Trop de fichiers sont ouverts en même temps."));
        case EIO:
            return system(QStringLiteral("Le disque n’a pas pu être lu ou écrit."));
        case EFBIG:
            return system(QStringLiteral("Le fichier est trop gros pour ce disque."));
        case ENOMEM:
            return system(QStringLiteral("Il n’y a plus assez de mémoire."));
        case EBUSY:
        case ETXTBSY:
            return system(QStringLiteral("Le fichier est occupé par un autre programme."));
        case ENOEXEC:
            return system(
                QStringLiteral("Ce programme ne peut pas être lancé sur cet ordinateur."));
        case ENXIO:
        case ENODEV:
            return system(QStringLiteral("Le périphérique n’est pas disponible."));
        case EXDEV:
            return system(QStringLiteral("Le fichier ne peut pas passer d’un disque à l’autre."));
        case EINTR:
        case EAGAIN:
            return system(QStringLiteral("L’opération a été interrompue ; réessaie."));
        default:
            // The system's own words are English; the number lets a developer find them.
            return system(
                QStringLiteral("Le système a refusé l’opération (erreur %1).").arg(errnum));
    }
}

ConvertError ConvertError::notRegularFile() {
    return system(QStringLiteral(
        "Ce n’est pas un fichier ordinaire (tube, périphérique ou prise) : Plumo ne le lit pas."));
}

ConvertError ConvertError::tooLarge(double megapixels, double limit) {
    return system(QStringLiteral("Cette image est trop grande (%1 mégapixels) : Plumo en décode "
                                 "au plus %2. Une taille de sortie plus petite peut suffire.")
                      .arg(std::lround(megapixels))
                      .arg(std::lround(limit)));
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
