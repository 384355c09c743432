#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

// The window's symbols: the desktop icon theme's, else our bundled drawings in a chosen colour.
namespace plumo::Icons {

enum class Symbol {
    photoStack,        // the conversion screen
    sliders,           // presets
    clockArrow,        // history
    photoOnRectangle,  // the drop zone
    photo,
    film,
    waveform,
    checkmark,  // done
    warning,    // failed
    info,       // photo info
    folder,     // show in the file manager
    stop,
    search,  // reveal in the file manager
    trash,   // delete a preset
    remove,  // stop watching a folder
};

// The freedesktop icon name standing in for a symbol.
QString themeName(Symbol symbol);

// The bundled drawing, recoloured; crisp at any size and device pixel ratio.
QIcon tinted(Symbol symbol, const QColor& colour);

// The bundled drawing as a pixmap, kept once made: for views that paint many rows.
QPixmap pixmap(Symbol symbol, const QColor& colour, const QSize& size, qreal devicePixelRatio);

// The theme's icon when it has one that reads on this palette, else the bundled drawing in
// `colour`. Symbolic theme icons are drawn dark, so a dark palette always gets ours.
QIcon icon(Symbol symbol, const QColor& colour, bool darkPalette);

// The colour of secondary text (captions, dimmed icons) on a widget's palette.
QColor secondary(const QWidget& widget);

}  // namespace plumo::Icons
