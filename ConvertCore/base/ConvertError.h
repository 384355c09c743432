#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace plumo {

// The one error of a conversion. Each case carries what its French message needs;
// `system` carries the operating system's own description of a file-system failure.
class ConvertError {
public:
    enum class Case {
        exists,           // payload: path of the file in the way
        media,            // payload: the engine's own message
        unreadable,
        noWebP,
        encode,
        noFFmpeg,
        unreadableMedia,
        notMedia,
        system,           // payload: the description shown as it stands
    };

    static ConvertError exists(QString path) { return {Case::exists, std::move(path)}; }
    static ConvertError media(QString text) { return {Case::media, std::move(text)}; }
    static ConvertError unreadable() { return {Case::unreadable, {}}; }
    static ConvertError noWebP() { return {Case::noWebP, {}}; }
    static ConvertError encode() { return {Case::encode, {}}; }
    static ConvertError noFFmpeg() { return {Case::noFFmpeg, {}}; }
    static ConvertError unreadableMedia() { return {Case::unreadableMedia, {}}; }
    static ConvertError notMedia() { return {Case::notMedia, {}}; }
    static ConvertError system(QString description) { return {Case::system, std::move(description)}; }
    // A failed system call, described in French for the errors a user can act on.
    static ConvertError fromErrno(int errnum);
    // A FIFO, device or socket: opening one could block for ever or never end.
    static ConvertError notRegularFile();
    // An image whose decoded size is over the limit, both in megapixels.
    static ConvertError tooLarge(double megapixels, double limit);

    Case kind() const { return case_; }
    const QString& payload() const { return payload_; }

    // The sentence the user sees in the queue, the history and the messages.
    QString description() const;

    bool operator==(const ConvertError&) const = default;

private:
    ConvertError(Case c, QString payload) : case_(c), payload_(std::move(payload)) {}

    Case case_;
    QString payload_;
};

// Success, or the error that stopped a step. Expected failures travel as values.
class [[nodiscard]] Outcome {
public:
    Outcome() = default;
    Outcome(ConvertError error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

    static Outcome success() { return {}; }
    // Success, the file put under another name than the one asked (see `WhenTaken`).
    static Outcome movedTo(QString path) {
        Outcome o;
        o.movedTo_ = std::move(path);
        return o;
    }

    bool ok() const { return !failed_; }
    const ConvertError& error() const { return error_; }
    const std::optional<QString>& movedTo() const { return movedTo_; }

private:
    ConvertError error_ = ConvertError::encode();
    bool failed_ = false;
    std::optional<QString> movedTo_;
};

}  // namespace plumo
