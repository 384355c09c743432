/*
 * Checks the link that opens a problem report, whose body carries the app version and the kernel
 * version, and the parser that turns a kernel release text into three numbers. The link is
 * compared both encoded, as it is sent, and decoded, as the receiver reads it.
 */
#include "ProblemReport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(ProblemReport, TheLinkNamesTheVersionAndTheKernel) {
    const QUrl url = reportProblemURL(u"1.2"_s, {6, 1, 0});
    EXPECT_EQ(url.toEncoded(),
              "morrin://"
              "request?kind=bug&from_app=plumo&title=&body=Plumo%201.2%20%C2%B7%20Linux%206.1.0");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Plumo 1.2 · Linux 6.1.0"_s);
    // An unknown version shows as "?", which may stand as it is in a query. The dot between the
    // two parts is two bytes in UTF-8, hence %C2%B7.
    EXPECT_EQ(reportProblemURL(std::nullopt, {5, 10, 12}).toEncoded(),
              "morrin://"
              "request?kind=bug&from_app=plumo&title=&body=Plumo%20?%20%C2%B7%20Linux%205.10.12");
}

TEST(ProblemReport, ReservedCharactersOfValuesAreEncoded) {
    // A "+" read back as a space, or an "&" splitting the body, would change the report.
    const QUrl url = reportProblemURL(u"1.2+git&x=1#a"_s, {6, 1, 0});
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.endsWith("body=Plumo%201.2%2Bgit%26x%3D1%23a%20%C2%B7%20Linux%206.1.0"))
        << encoded.toStdString();
    // Looks at the whole link, so spaces must be written %20 and never "+".
    EXPECT_FALSE(encoded.contains('+'));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"body"_s, QUrl::FullyDecoded),
              u"Plumo 1.2+git&x=1#a · Linux 6.1.0"_s);
}

TEST(ProblemReport, KernelVersionsAreReadAsMajorMinorPatch) {
    struct Case {
        const char* text;
        int major, minor, patch;
    };
    // What follows the numbers is dropped, so "6.12.9+bpo-amd64" gives 6, 12, 9. Missing parts
    // count as 0, and a text with no number at all gives 0.0.0 instead of an error.
    for (const Case& c : {Case{"6.1.0-27-amd64", 6, 1, 0}, Case{"6.12.9+bpo-amd64", 6, 12, 9},
                          Case{"5.15", 5, 15, 0}, Case{"7", 7, 0, 0}, Case{"inconnu", 0, 0, 0}}) {
        const OSVersion v = parseOSVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
    }
}
