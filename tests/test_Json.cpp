/*
 * Exercises the JSON layer from text to typed values. Json::encode and Json::decode translate key
 * spelling between the code's camelCase and the text's snake_case, decodePlain feeds Json::Reader,
 * and the reader hands out values by key. A value of the wrong type ends in Json::Error and is not
 * converted.
 */
#include "base/Json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Json = plumo::Json;

TEST(Json, KeyCaseConversions) {
    const std::pair<const char*, const char*> cases[] = {
        {"lockAspectRatio", "lock_aspect_ratio"}, {"outputFormat", "output_format"},
        {"id", "id"}, {"gifFps", "gif_fps"}};
    for (const auto& [camel, snake] : cases) {
        EXPECT_EQ(Json::toSnakeCase(QString::fromLatin1(camel)), QString::fromLatin1(snake));
        EXPECT_EQ(Json::toCamelCase(QString::fromLatin1(snake)), QString::fromLatin1(camel));
    }
    EXPECT_EQ(Json::toCamelCase(u"outputFormat"_s), u"outputFormat"_s);
    // Underscores at the two ends are kept, and the inner one becomes a capital: "_private_key_"
    // gives "_privateKey_".
    EXPECT_EQ(Json::toCamelCase(u"_private_key_"_s), u"_privateKey_"_s);
}

TEST(Json, EncoderWritesSortedSnakeCaseKeysIndented) {
    QJsonObject inner{{u"lockAspectRatio"_s, true}, {u"mode"_s, u"fit"_s}};
    QJsonObject o{{u"zeta"_s, 1}, {u"outputFormat"_s, u"webp"_s}, {u"resize"_s, inner}};
    const QByteArray text = Json::encode(o);
    EXPECT_LT(text.indexOf("\"output_format\""), text.indexOf("\"resize\""));
    EXPECT_LT(text.indexOf("\"resize\""), text.indexOf("\"zeta\""));
    // This key sits in the nested object, so the spelling must change at every depth.
    EXPECT_NE(text.indexOf("\"lock_aspect_ratio\": true"), -1);
    EXPECT_NE(text.indexOf('\n'), -1);
}

TEST(Json, DecoderAcceptsSnakeAndCamelKeys) {
    const QJsonValue a = Json::decode(R"({"output_format":"png","resize":{"lock_aspect_ratio":true}})");
    const QJsonValue b = Json::decode(R"({"outputFormat":"png","resize":{"lockAspectRatio":true}})");
    EXPECT_EQ(a, b);
}

TEST(Json, DecoderRejectsBadTextAndDeepNesting) {
    EXPECT_THROW(Json::decode("not json"), Json::Error);
    // Five thousand open brackets must come back as Json::Error, not use up the stack.
    EXPECT_THROW(Json::decode(QByteArray(5000, '[')), Json::Error);
    EXPECT_THROW(Json::decodePlain("{\"a\":"), Json::Error);
}

TEST(JsonReader, StrictTypes) {
    const Json::Reader r = Json::Reader::of(Json::decodePlain(
        R"({"i":3,"f":1.5,"w":2.0,"s":"t","b":true,"n":null,"big":1e300,"o":{"x":1}})"));
    EXPECT_EQ(r.integer(u"i"_s), 3);
    EXPECT_EQ(r.integer(u"w"_s), 2);  // a whole number is an integer
    EXPECT_THROW(r.integer(u"f"_s), Json::Error);
    // 1e300 is a whole number but far beyond any integer type, so it is refused as 1.5 is.
    EXPECT_THROW(r.integer(u"big"_s), Json::Error);
    EXPECT_THROW(r.integer(u"s"_s), Json::Error);
    EXPECT_THROW(r.integer(u"b"_s), Json::Error);
    EXPECT_DOUBLE_EQ(r.number(u"i"_s), 3.0);
    EXPECT_THROW(r.number(u"s"_s), Json::Error);
    EXPECT_THROW(r.string(u"i"_s), Json::Error);
    EXPECT_THROW(r.boolean(u"i"_s), Json::Error);
    EXPECT_THROW(r.string(u"missing"_s), Json::Error);
    // Null and a missing key both count as absent; a value of the wrong type still throws.
    EXPECT_EQ(r.optionalInteger(u"n"_s), std::nullopt);
    EXPECT_EQ(r.optionalInteger(u"missing"_s), std::nullopt);
    EXPECT_THROW(r.optionalInteger(u"s"_s), Json::Error);
    EXPECT_EQ(r.object(u"o"_s).integer(u"x"_s), 1);
    EXPECT_THROW(r.object(u"i"_s), Json::Error);
}

TEST(JsonReader, ErrorsNameTheKey) {
    const Json::Reader r = Json::Reader::of(Json::decodePlain(R"({"o":{"x":"a"}})"));
    try {
        r.object(u"o"_s).integer(u"x"_s);
        FAIL();
    } catch (const Json::Error& e) {
        // The nested reader remembers where it came from, so the message starts with the full
        // path, "o.x", not just "x".
        EXPECT_TRUE(e.description().startsWith(u"o.x"_s)) << e.what();
    }
}
