#include "base/ConvertError.h"
#include "base/Tools.h"

#include <gtest/gtest.h>

#include <cerrno>

using plumo::ConvertError;

TEST(ConvertError, DescriptionsAreTheFrenchSentences) {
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

TEST(Outcome, CarriesSuccessOrTheError) {
    EXPECT_TRUE(plumo::Outcome::success().ok());
    const plumo::Outcome failed = ConvertError::noWebP();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), ConvertError::noWebP());
}
