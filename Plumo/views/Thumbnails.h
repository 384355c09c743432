#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <utility>

namespace plumo {

class Model;

// Small pictures of the queue's photos and videos. Each is made by a worker process, never in
// this one (a damaged file may crash a decoder and must cost nothing but its picture), from a
// background thread, a few at a time and only while no batch runs, so the batch's own
// conversions come first. They are kept in a cache folder under a name made of the file's path,
// size and date: a changed file gets a new name and its old picture is simply never hit again.
// This process only loads the small finished file, and looks a file up (its date and size, the
// name, the cached picture) on a thread of its own: a thousand files dropped cost the window
// nothing while their pictures come in.
class Thumbnails : public QObject {
    Q_OBJECT
public:
    // Makes a small picture of `source` at `target`; whether it did. Called on a pool thread.
    using Maker = std::function<bool(const QString& source, const QString& target)>;

    // Twice the row icon's side, for HiDPI screens.
    static constexpr int side = 36;
    // Pictures made at once.
    static constexpr int atOnce = 2;

    explicit Thumbnails(Model& model, QObject* parent = nullptr);
    // Waits for the pictures under way; those not started are dropped.
    ~Thumbnails() override;

    void setMaker(Maker maker) { maker_ = std::move(maker); }
    // The cache folder; by default "thumbnails" in the application's cache location. The files
    // asked for so far are looked for again there.
    void setFolder(QString folder);
    const QString& folder() const { return folder_; }

    // Asks for the picture of a photo or video (other files have none), once per version of it.
    // Returns at once: `ready` tells when the picture is there.
    void request(const QString& path);
    // The picture of `path`, or a null image while there is none (not asked, not yet made, or
    // the file could not be read).
    QImage image(const QString& path) const;
    // Whether files are being looked up, or pictures waiting or being made.
    bool busy() const { return lookups_ > 0 || inFlight_ > 0 || !pending_.empty(); }

    // The cache file's name for a file as it is now; empty when it has no picture or cannot be
    // read.
    static QString cacheName(const QString& path);
    // The default maker: the photo fit into side × side as PNG, or the video's poster at that
    // height, on a worker process; false when no worker can be started.
    static bool make(const QString& source, const QString& target);

Q_SIGNALS:
    // The picture of `path` arrived.
    void ready(const QString& path);

private:
    // What the lookup thread found of a file: its cache name, and the picture when made before.
    struct Found {
        QString path;
        QString name;
        QImage picture;
    };
    void found(const Found& found, int generation);
    void pump();
    void finished(const QString& path, const QString& name, bool made);

    Model& model_;
    Maker maker_;
    QString folder_;
    QHash<QString, QString> nameOf_;  // path -> cache name of its current version
    QHash<QString, QImage> images_;   // cache name -> picture
    QSet<QString> asked_;             // cache names waiting, under way, made or failed
    std::deque<std::pair<QString, QString>> pending_;  // path, cache name
    int inFlight_ = 0;
    int lookups_ = 0;
    // Lookups of an earlier cache folder are dropped when they come back.
    int generation_ = 0;
    QThreadPool lookupPool_;
    QThreadPool pool_;
};

}  // namespace plumo
