#pragma once

#include "image/ImageOptions.h"
#include "media/MediaKind.h"
#include "media/MediaOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace plumo {

// The options of one preset: exactly one kind's record.
class PresetOptions {
public:
    PresetOptions(ImageOptions image) : value_(std::move(image)) {}  // NOLINT: implicit by design
    PresetOptions(VideoOptions video) : value_(std::move(video)) {}  // NOLINT
    PresetOptions(AudioOptions audio) : value_(std::move(audio)) {}  // NOLINT

    MediaKind kind() const;
    const ImageOptions* image() const { return std::get_if<ImageOptions>(&value_); }
    const VideoOptions* video() const { return std::get_if<VideoOptions>(&value_); }
    const AudioOptions* audio() const { return std::get_if<AudioOptions>(&value_); }

    // The payload of a kind known to be this one (throws std::bad_variant_access otherwise).
    template <class T>
    const T& get() const {
        return std::get<T>(value_);
    }

    // Calls f with the payload, whichever its kind.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), value_);
    }

    // Out-of-range values clamped or dropped; applied to whatever is read from outside.
    PresetOptions sanitized() const;

    // The kind's record with its "type" key (camel-case keys).
    QJsonObject toJson() const;

    bool operator==(const PresetOptions&) const = default;

private:
    std::variant<ImageOptions, VideoOptions, AudioOptions> value_;
};

struct PresetRead;

struct Preset {
    // The typed failures of reading; anything else malformed is a generic decoding error.
    class Failure {
    public:
        enum class Case { unknownType, newerVersion };
        static Failure unknownType(QString type) { return {Case::unknownType, std::move(type), 0}; }
        static Failure newerVersion(qint64 version) { return {Case::newerVersion, {}, version}; }

        Case kind() const { return case_; }
        const QString& type() const { return type_; }
        qint64 version() const { return version_; }
        // A lower-case fragment, to be set inside a sentence.
        QString message() const;

        bool operator==(const Failure&) const = default;

    private:
        Failure(Case c, QString type, qint64 version) : case_(c), type_(std::move(type)), version_(version) {}
        Case case_;
        QString type_;
        qint64 version_;
    };

    static constexpr qint64 formatVersion = 1;
    // Beyond this a file cannot be a preset; it is refused unread.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    QString id;
    QString name;
    std::optional<QString> icon;
    PresetOptions options;
    QString createdAt;
    QString updatedAt;

    Preset(QString id_, QString name_, PresetOptions options_, const QDateTime& now);
    Preset(QString id_, QString name_, ImageOptions options_, const QDateTime& now)
        : Preset(std::move(id_), std::move(name_), PresetOptions(std::move(options_)), now) {}
    Preset(QString id_, QString name_, std::optional<QString> icon_, PresetOptions options_,
           QString createdAt_, QString updatedAt_)
        : id(std::move(id_)), name(std::move(name_)), icon(std::move(icon_)),
          options(std::move(options_)), createdAt(std::move(createdAt_)), updatedAt(std::move(updatedAt_)) {}

    bool operator==(const Preset&) const = default;

    // "image", "video" or "audio".
    QString mediaType() const;
    std::optional<ImageOptions> image() const;

    // UTC, whole seconds: "2026-12-31T06:00:00Z".
    static QString dateText(const QDateTime& instant);
    static const QString& distantPastText();

    static const std::vector<Preset>& builtIn();
    static bool isBuiltInID(const QString& id);

    // The object as the shared coder writes it (camel case here, snake case once encoded).
    QJsonObject toJson() const;
    // One preset object as Json::decode gives it, read with every rule (version first, kind
    // from options.type, optional keys, empty name, sanitizing).
    static PresetRead fromJson(const QJsonValue& value);

    QByteArray encode() const;
    static PresetRead decode(const QByteArray& text);

    // The list of presets.json: an array of preset objects. None when any part fails.
    static QByteArray encodeList(const std::vector<Preset>& presets);
    static std::optional<std::vector<Preset>> decodeList(const QByteArray& text);

    // Reads one preset file (a regular file of at most maxFileBytes).
    static PresetRead importFile(const QString& path);
    // Writes the encoded preset atomically; the system's French description in `error`.
    bool exportFile(const QString& path, QString* error = nullptr) const;
};

// One preset read from outside, or why not: a typed failure or a generic error.
struct PresetRead {
    std::optional<Preset> preset;
    std::optional<Preset::Failure> failure;
    // The generic decoding or reading error, when there is neither a preset nor a failure.
    QString error;

    bool ok() const { return preset.has_value(); }
};

}  // namespace plumo
