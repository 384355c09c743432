/*
 * Pins the sentences a user reads when a conversion fails, and the comparison rules of the error
 * type behind them. Errors come either from named constructors or from an errno value through
 * fromErrno(), and description() turns both into French text. The errno tests check chosen codes
 * word for word, then sweep a range of codes for English system text that slipped through. The
 * last test covers Outcome, which holds either success or one of these errors.
 */
#include "base/ConvertError.h"
#include "base/Tools.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <locale.h>
#include <string.h>

#include <cerrno>
#include <cstring>

using plumo::ConvertError;

TEST(ConvertError, DescriptionsAreTheFrenchSentences) {
    // The path given to exists() is long on purpose: only its last part, photo.webp, may appear in
    // the sentence. The text given to media() is kept whole after the colon.
    const std::pair<ConvertError, const char*> cases[] = {
        {ConvertError::exists(QStringLiteral("/a/b/photo.webp")),
         "« photo.webp » existe déjà : rien n’a été remplacé."},
        {ConvertError::media(QStringLiteral("ffmpeg a échoué")), "La conversion a échoué : ffmpeg a échoué"},
        {ConvertError::unreadable(), "Ce fichier ne s’ouvre pas comme une image."},
        {ConvertError::encode(), "L’image n’a pas pu être écrite dans ce format."},
        {ConvertError::unreadableMedia(), "Ce fichier ne s’ouvre pas comme une vidéo ou un son."},
        {ConvertError::notMedia(), "Ce fichier n’est ni une image, ni une vidéo, ni un son."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.description(), QString::fromUtf8(text));
    }
    EXPECT_EQ(ConvertError::noWebP().description(), plumo::Tools::noWebP());
    EXPECT_EQ(ConvertError::noFFmpeg().description(), plumo::Tools::noFFmpeg());
}

// Two errors are equal only if both the kind and its text match, so tests elsewhere can compare
// whole errors without reading their sentences.
TEST(ConvertError, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(ConvertError::media(QStringLiteral("x")), ConvertError::media(QStringLiteral("x")));
    EXPECT_NE(ConvertError::media(QStringLiteral("x")), ConvertError::media(QStringLiteral("y")));
    EXPECT_NE(ConvertError::encode(), ConvertError::unreadable());
    EXPECT_NE(ConvertError::exists(QStringLiteral("/a")), ConvertError::exists(QStringLiteral("/b")));
}

TEST(ConvertError, SystemErrorsUserCanActOnAreInFrench) {
    EXPECT_EQ(ConvertError::fromErrno(ENOSPC).description(),
              QStringLiteral("Il n’y a plus assez de place sur le disque."));
    EXPECT_EQ(ConvertError::fromErrno(EACCES).description(),
              QStringLiteral("Plumo n’a pas le droit d’écrire ou de lire à cet endroit."));
    EXPECT_EQ(ConvertError::fromErrno(EROFS).kind(), ConvertError::Case::system);
}

TEST(ConvertError, EverySystemErrorIsInFrench) {
    // Some codes share a sentence: EPERM reads like EACCES, and EDQUOT, a full quota, reads like
    // ENOSPC, a full disk.
    const std::vector<std::pair<int, QString>> named = {
        {EISDIR, QStringLiteral("C’est un dossier, pas un fichier.")},
        {ENOTDIR, QStringLiteral("Un élément du chemin n’est pas un dossier.")},
        {EPERM, QStringLiteral("Plumo n’a pas le droit d’écrire ou de lire à cet endroit.")},
        {ENAMETOOLONG, QStringLiteral("Le nom du fichier est trop long.")},
        {EDQUOT, QStringLiteral("Il n’y a plus assez de place sur le disque.")},
    };
    for (const auto& [errnum, sentence] : named)
        EXPECT_EQ(ConvertError::fromErrno(errnum).description(), sentence) << errnum;
    // None of the system's own English texts reaches the user (its English: under a French
    // locale strerror speaks French, and "est un dossier" is rightly in the sentence).
    const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    ASSERT_NE(english, locale_t(nullptr));
    const auto freeEnglish = qScopeGuard([english] { freelocale(english); });
    // Runs from 1 to 133, which spans the Linux error numbers; 0 is left out because it means no
    // error. Numbers without a name are tried too and must still give a French sentence of kind
    // system.
    for (int errnum = 1; errnum < 134; ++errnum) {
        const QString text = ConvertError::fromErrno(errnum).description();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(strerror_l(errnum, english))))
            << errnum << " " << text.toStdString();
        EXPECT_EQ(ConvertError::fromErrno(errnum).kind(), ConvertError::Case::system);
    }
    // A code with no sentence of its own falls back to a general one that shows the number, 112
    // for EHOSTDOWN on Linux.
    EXPECT_EQ(ConvertError::fromErrno(EHOSTDOWN).description(),
              QStringLiteral("Le système a refusé l’opération (erreur %1).").arg(EHOSTDOWN));
}

TEST(ConvertError, RefusalsOfTheirOwn) {
    EXPECT_EQ(ConvertError::notRegularFile().description(),
              QStringLiteral("Ce n’est pas un fichier ordinaire (tube, périphérique ou prise) : "
                             "Plumo ne le lit pas."));
    // Both sizes are in megapixels and are shown without decimals: 268.4 becomes 268.
    EXPECT_EQ(ConvertError::tooLarge(280.0, 268.4).description(),
              QStringLiteral("Cette image est trop grande (280 mégapixels) : Plumo en décode au "
                             "plus 268. Une taille de sortie plus petite peut suffire."));
}

TEST(Outcome, CarriesSuccessOrTheError) {
    EXPECT_TRUE(plumo::Outcome::success().ok());
    // An error converts to an Outcome without a cast, so a function returning Outcome can simply
    // return the error.
    const plumo::Outcome failed = ConvertError::noWebP();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), ConvertError::noWebP());
}
