/*
 * Turns each kind of conversion failure into the French sentence shown to the user. The factories
 * here build their sentence at once and store it as the payload of a `system` error. For the other
 * kinds, description() composes the sentence each time it is asked. A `system` error therefore
 * keeps the language in force when it was made, while the others follow the language in force when
 * they are shown.
 */
#include "ConvertError.h"

#include "base/CoreText.h"

#include "Tools.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace plumo {

// Takes the number as an argument instead of reading errno, so a caller can save it before
// clean-up calls overwrite it. Only the default branch keeps the number in the text. Codes that
// share a branch give equal errors, since equality compares kind and payload: EACCES and EPERM
// cannot be told apart afterwards.
ConvertError ConvertError::fromErrno(int errnum) {
    switch (errnum) {
        case ENOSPC:
        case EDQUOT:
            return system(CoreText::tr("Il n’y a plus assez de place sur le disque."));
        case EACCES:
        case EPERM:
            return system(CoreText::tr("Plumo n’a pas le droit d’écrire ou de lire à cet endroit."));
        case EROFS:
            return system(CoreText::tr("Ce disque est en lecture seule."));
        case ENOENT:
            return system(CoreText::tr("Le fichier ou le dossier n’existe pas."));
        case ENAMETOOLONG:
            return system(CoreText::tr("Le nom du fichier est trop long."));
        case EISDIR:
            return system(CoreText::tr("C’est un dossier, pas un fichier."));
        case ENOTDIR:
            return system(CoreText::tr("Un élément du chemin n’est pas un dossier."));
        case ELOOP:
            return system(CoreText::tr("Le chemin tourne en rond entre des liens symboliques."));
        case EEXIST:
            return system(CoreText::tr("Un fichier de ce nom existe déjà."));
        case EMFILE:
        case ENFILE:
            return system(CoreText::tr("Trop de fichiers sont ouverts en même temps."));
        case EIO:
            return system(CoreText::tr("Le disque n’a pas pu être lu ou écrit."));
        case EFBIG:
            return system(CoreText::tr("Le fichier est trop gros pour ce disque."));
        case ENOMEM:
            return system(CoreText::tr("Il n’y a plus assez de mémoire."));
        case EBUSY:
        case ETXTBSY:
            return system(CoreText::tr("Le fichier est occupé par un autre programme."));
        case ENOEXEC:
            return system(
                CoreText::tr("Ce programme ne peut pas être lancé sur cet ordinateur."));
        case ENXIO:
        case ENODEV:
            return system(CoreText::tr("Le périphérique n’est pas disponible."));
        case EXDEV:
            return system(CoreText::tr("Le fichier ne peut pas passer d’un disque à l’autre."));
        // Both are passing conditions, hence the only sentence here that invites a new try.
        case EINTR:
        case EAGAIN:
            return system(CoreText::tr("L’opération a été interrompue ; réessaie."));
        default:
            // The system's own words are English; the number lets a developer find them.
            return system(
                CoreText::tr("Le système a refusé l’opération (erreur %1).").arg(errnum));
    }
}

ConvertError ConvertError::notRegularFile() {
    return system(CoreText::tr(
        "Ce n’est pas un fichier ordinaire (tube, périphérique ou prise) : Plumo ne le lit pas."));
}

ConvertError ConvertError::tooLarge(double megapixels, double limit) {
    return system(CoreText::tr("Cette image est trop grande (%1 mégapixels) : Plumo en décode "
                                 "au plus %2. Une taille de sortie plus petite peut suffire.")
                      .arg(std::lround(megapixels))
                      .arg(std::lround(limit)));
}

// The switch has no default, which lets the compiler warn when a new Case has no sentence. The
// empty string at the end is reached only by a value outside the enumeration.
QString ConvertError::description() const {
    switch (case_) {
        // The payload is a whole path, but only its last component is shown: "/home/a/photo.webp"
        // gives "photo.webp".
        case Case::exists:
            return CoreText::tr("« %1 » existe déjà : rien n’a été remplacé.")
                .arg(QFileInfo(payload_).fileName());
        case Case::media:
            return CoreText::tr("La conversion a échoué : %1").arg(payload_);
        case Case::unreadable:
            return CoreText::tr("Ce fichier ne s’ouvre pas comme une image.");
        case Case::noWebP:
            return Tools::noWebP();
        case Case::encode:
            return CoreText::tr("L’image n’a pas pu être écrite dans ce format.");
        case Case::noFFmpeg:
            return Tools::noFFmpeg();
        case Case::unreadableMedia:
            return CoreText::tr("Ce fichier ne s’ouvre pas comme une vidéo ou un son.");
        case Case::notMedia:
            return CoreText::tr("Ce fichier n’est ni une image, ni une vidéo, ni un son.");
        // Already a finished, translated sentence, so it must not go through tr() again.
        case Case::system:
            return payload_;
    }
    return {};
}

}  // namespace plumo
