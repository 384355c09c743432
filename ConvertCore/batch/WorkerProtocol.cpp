/*
 * Turns jobs, progress reports, answers and conversion errors into single lines of compact JSON,
 * and reads such lines back. Each encoder builds an object and ends in `line`; both line decoders
 * start in `parse` and then pull out typed fields through a `Json::Reader`. Errors travel as an
 * object nested in an answer, named through one table that serves both directions. No state is
 * kept between calls, so lines can be decoded independently. The keys are spelled out separately
 * in encoder and decoder, so a renamed key must change in both.
 */
#include "batch/WorkerProtocol.h"

#include "base/CoreText.h"

#include "base/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <utility>

namespace plumo::WorkerProtocol {

namespace {

using Case = ConvertError::Case;

// Searched by case in `toJson` and by text in `errorFromJson`. A case left out of it would be sent
// with an empty name, which no entry matches on the way back.
constexpr std::array kCases{
    std::pair{Case::exists, "exists"},
    std::pair{Case::media, "media"},
    std::pair{Case::unreadable, "unreadable"},
    std::pair{Case::noWebP, "noWebP"},
    std::pair{Case::encode, "encode"},
    std::pair{Case::noFFmpeg, "noFFmpeg"},
    std::pair{Case::unreadableMedia, "unreadableMedia"},
    std::pair{Case::notMedia, "notMedia"},
    std::pair{Case::system, "system"},
};

// Compact output has no line breaks, and JSON escapes a newline inside a string, so even a path
// containing one stays on one line. The byte appended here is the only newline the reader meets.
QByteArray line(const QJsonObject& object) {
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    bytes += '\n';
    return bytes;
}

QJsonObject parse(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // Both tests are needed: a top-level array such as `[1]` parses without error, yet has no keys
    // to read.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Json::Error(QStringLiteral("ligne illisible : ") + error.errorString());
    return document.object();
}

QString whenTakenText(WhenTaken whenTaken) {
    switch (whenTaken) {
        case WhenTaken::nextFree: return QStringLiteral("next-free");
        case WhenTaken::skip: return QStringLiteral("skip");
        case WhenTaken::fail: break;
    }
    return QStringLiteral("fail");
}

// The inverse of `whenTakenText`. Unknown text, and the empty string `decodeJob` passes for a
// missing key, give `fail`.
WhenTaken whenTakenFrom(const QString& text) {
    if (text == QLatin1String("next-free")) return WhenTaken::nextFree;
    if (text == QLatin1String("skip")) return WhenTaken::skip;
    return WhenTaken::fail;
}

// Writes an explicit null for no text, so the key is present either way.
QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QJsonObject toJson(const ConvertError& error) {
    QString name;
    for (const auto& [c, text] : kCases)
        if (c == error.kind()) name = QString::fromLatin1(text);
    return {{QStringLiteral("case"), name}, {QStringLiteral("payload"), error.payload()}};
}

ConvertError errorFromJson(const QJsonObject& object) {
    const Json::Reader json(object, QStringLiteral("error"));
    const QString name = json.string(QStringLiteral("case"));
    // `toJson` writes the payload for every case; here it may be missing, and the cases whose
    // constructor takes none drop it.
    const QString payload = json.optionalString(QStringLiteral("payload")).value_or(QString());
    for (const auto& [c, text] : kCases) {
        if (name != QLatin1String(text)) continue;
        switch (c) {
            case Case::exists:
                return ConvertError::exists(payload);
            case Case::media:
                return ConvertError::media(payload);
            case Case::unreadable:
                return ConvertError::unreadable();
            case Case::noWebP:
                return ConvertError::noWebP();
            case Case::encode:
                return ConvertError::encode();
            case Case::noFFmpeg:
                return ConvertError::noFFmpeg();
            case Case::unreadableMedia:
                return ConvertError::unreadableMedia();
            case Case::notMedia:
                return ConvertError::notMedia();
            case Case::system:
                return ConvertError::system(payload);
        }
    }
    // Reached only when no table entry has this name. There is no error to return at this point,
    // so `fail` must throw.
    json.fail(QStringLiteral("case"), name);
}

QByteArray encode(const Job& job) {
    QJsonObject settings{{QStringLiteral("image"), job.settings.image.toJson()},
                         {QStringLiteral("video"), job.settings.video.toJson()},
                         {QStringLiteral("audio"), job.settings.audio.toJson()}};
    QJsonObject tools{{QStringLiteral("cwebp"), optionalText(job.tools.cwebp)},
                      {QStringLiteral("ffmpeg"), optionalText(job.tools.ffmpeg)}};
    QJsonObject object{{QStringLiteral("source"), job.item.source},
                       {QStringLiteral("destination"), optionalText(job.item.output)},
                       {QStringLiteral("replace"), job.item.replaces},
                       {QStringLiteral("when_taken"), whenTakenText(job.item.whenTaken)},
                       {QStringLiteral("options"), settings},
                       {QStringLiteral("tools"), tools}};
    // An empty list is still written, as `[]`, because absence has its own meaning: `decodeJob`
    // then leaves `readable` unset.
    if (job.readable)
        object.insert(QStringLiteral("readable"), QJsonArray::fromStringList(*job.readable));
    // Left out at 0 or below; `decodeJob` reads a missing count as 0.
    if (job.threads > 0) object.insert(QStringLiteral("threads"), job.threads);
    return line(object);
}

Job decodeJob(const QByteArray& text) {
    const Json::Reader json(parse(text), QStringLiteral("job"));
    Job job;
    job.item.source = json.string(QStringLiteral("source"));
    job.item.output = json.optionalString(QStringLiteral("destination"));
    job.item.replaces = json.boolean(QStringLiteral("replace"));
    job.item.whenTaken =
        whenTakenFrom(json.optionalString(QStringLiteral("when_taken")).value_or(QString()));
    const Json::Reader options = json.object(QStringLiteral("options"));
    job.settings.image = ImageOptions::fromJson(options.object(QStringLiteral("image")));
    job.settings.video = VideoOptions::fromJson(options.object(QStringLiteral("video")));
    job.settings.audio = AudioOptions::fromJson(options.object(QStringLiteral("audio")));
    const Json::Reader tools = json.object(QStringLiteral("tools"));
    job.tools.cwebp = tools.optionalString(QStringLiteral("cwebp"));
    job.tools.ffmpeg = tools.optionalString(QStringLiteral("ffmpeg"));
    if (json.has(QStringLiteral("readable")))
        job.readable = json.stringList(QStringLiteral("readable"));
    // Clamped while still 64 bits wide, then narrowed: 4294967297 becomes 1024, where narrowing
    // first would typically give 1. A count of -5 becomes 0.
    job.threads = static_cast<int>(
        std::clamp<qint64>(json.optionalInteger(QStringLiteral("threads")).value_or(0), 0, 1024));
    return job;
}

QByteArray encode(const Progress& progress) {
    return line({{QStringLiteral("progress"), progress.fraction}});
}

QByteArray encode(const Answer& answer) {
    QJsonObject object{{QStringLiteral("finished"), optionalText(answer.finished)},
                       {QStringLiteral("resident"), answer.resident},
                       {QStringLiteral("sandbox"), answer.sandbox},
                       {QStringLiteral("sockets"), answer.sockets},
                       {QStringLiteral("threads"), answer.threads},
                       {QStringLiteral("vectors"), answer.vectors}};
    // Both branches are spelled as `QJsonValue` so that the conditional has a single type.
    object.insert(QStringLiteral("error"),
                  answer.error ? QJsonValue(toJson(*answer.error)) : QJsonValue(QJsonValue::Null));
    return line(object);
}

Message decodeMessage(const QByteArray& text) {
    const Json::Reader json(parse(text), QStringLiteral("answer"));
    // This key alone tells the two messages apart, so an answer must never gain a field called
    // `progress`.
    if (json.has(QStringLiteral("progress")))
        return Progress{json.number(QStringLiteral("progress"))};
    Answer answer;
    answer.finished = json.optionalString(QStringLiteral("finished"));
    // A successful answer carries `error` as null, so the key being present proves nothing; only
    // an object is decoded as an error.
    if (json.has(QStringLiteral("error")) && json.raw(QStringLiteral("error")).isObject())
        answer.error = errorFromJson(json.raw(QStringLiteral("error")).toObject());
    answer.resident = json.optionalInteger(QStringLiteral("resident")).value_or(0);
    answer.sandbox = static_cast<int>(json.optionalInteger(QStringLiteral("sandbox")).value_or(0));
    // A missing key counts as true, the default in `Answer`: sockets are taken as possible unless
    // the worker says otherwise. A missing `vectors` counts as false.
    answer.sockets = !json.has(QStringLiteral("sockets")) || json.boolean(QStringLiteral("sockets"));
    answer.threads = static_cast<int>(json.optionalInteger(QStringLiteral("threads")).value_or(0));
    answer.vectors = json.has(QStringLiteral("vectors")) &&
                     json.raw(QStringLiteral("vectors")).toBool();
    // At least one of the two must be there, or the parent would have no outcome for the item.
    if (!answer.finished && !answer.error)
        json.fail(QStringLiteral("finished"), CoreText::tr("ni fichier ni erreur"));
    return answer;
}

}  // namespace plumo::WorkerProtocol
