#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>

namespace plumo {

// The photo info of one image file: its name, then each section of its facts as a grid of
// keys and values. Read from the file when the view is made.
class MetadataView : public QScrollArea {
    Q_OBJECT
public:
    MetadataView(const QString& path, const QColor& accent, QWidget* parent = nullptr);

    static constexpr int side = 420;
    static constexpr int maxValueLines = 3;

    // The section names shown, in order.
    QStringList sectionNames() const { return sections_; }

private:
    QStringList sections_;
};

// `text` cut to at most `lines` lines of `width` pixels in `font`, the last one ending in "…".
QString clampLines(const QString& text, const QFont& font, int width, int lines);

}  // namespace plumo
