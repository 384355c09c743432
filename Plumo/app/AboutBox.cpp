/*
 * Builds the about box: a fixed table of libraries becomes an HTML list in the credits, and the
 * box shows it under the program's name and version. The credits are made apart from the window,
 * so they can be read without opening one.
 */
#include "AboutBox.h"

#include "AppText.h"

#include "AppInfo.h"

#include "AppMark.h"
#include "AppVersion.h"

#include <QMessageBox>

namespace plumo::AboutBox {

namespace {

struct Library {
    // Plain UTF-8 literals, which keep the table constexpr; they become QStrings when the credits
    // are built.
    const char* name;
    const char* licence;
    const char* site;
};

// What the program links, with the licences Debian ships them under.
constexpr Library libraries[] = {
    {"Qt", "LGPL 3", "https://www.qt.io/"},
    {"libvips", "LGPL 2.1 ou ultérieure", "https://www.libvips.org/"},
    {"FFmpeg", "GPL 2 ou ultérieure (avec x264 et x265)", "https://ffmpeg.org/"},
    {"libwebp", "BSD", "https://chromium.googlesource.com/webm/libwebp"},
    {"exiv2", "GPL 2 ou ultérieure", "https://exiv2.org/"},
    {"libsodium", "ISC", "https://libsodium.org/"},
    {"QtKeychain", "BSD", "https://github.com/frankosterfeld/qtkeychain"},
};

}  // namespace

QString credits() {
    QString text = AppText::tr(
        "<p>Convertit tes photos, vidéos et sons sur ton ordinateur. Les originaux ne sont "
        "jamais remplacés.</p>"
        "<p>Plumo est un logiciel libre : tu peux le redistribuer et le modifier selon les "
        "termes de la <a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">licence publique "
        "générale GNU</a>, version 3 ou ultérieure. Il est fourni sans aucune garantie.</p>"
        "<p>Construit avec :</p><ul>");
    // The three values go into one `arg` call, so a "%" followed by a digit inside one of them is
    // not taken for a placeholder.
    for (const Library& library : libraries) {
        text += QStringLiteral("<li><a href=\"%1\">%2</a> — %3</li>")
                    .arg(QString::fromUtf8(library.site), QString::fromUtf8(library.name),
                         QString::fromUtf8(library.licence));
    }
    text += QStringLiteral("</ul>");
    return text;
}

QMessageBox* open(QWidget* parent) {
    // Without a version the name stands alone, with no trailing space.
    const std::optional<QString> version = vey::AppVersion::text();
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("about"));
    // The box deletes itself when closed, so the returned pointer must not be kept beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(AppText::tr("À propos de Plumo"));
    box->setIconPixmap(vey::AppMark::icon(AppInfo::name()).pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    // The text is read as HTML, so the version is escaped to appear literally.
    box->setText(QStringLiteral("<b>Plumo</b>") +
                 (version ? QStringLiteral(" ") + version->toHtmlEscaped() : QString()));
    box->setInformativeText(credits());
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    box->setStandardButtons(QMessageBox::Close);
    // Unlike `exec`, this returns at once, which is why the box is on the heap and not a local.
    box->open();
    return box;
}

}  // namespace plumo::AboutBox
