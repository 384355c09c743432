/*
 * Reads the metadata of one image when constructed and lays it out as a fixed-size, scrollable
 * list of titled grids. Nothing is refreshed later, so a changed file needs a new view. Long
 * values pass through clampLines() before they reach their label, while the full text stays
 * available to assistive tools and in a tooltip.
 */
#include "MetadataView.h"

#include "ViewText.h"

#include "Fonts.h"

#include "base/FilePaths.h"
#include "image/MetadataSection.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace plumo {

// Lays the text out line by line without drawing it. With five lines of text and `lines` at 3, the
// first two are copied and the third is replaced by the rest of the text, elided to one width. No
// breaks are inserted, so the caller's label must wrap at a similar width.
QString clampLines(const QString& text, const QFont& font, int width, int lines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString out;
    const QFontMetrics metrics(font);
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const QString piece = text.mid(line.textStart(), line.textLength());
        if (n + 1 == lines && line.textStart() + line.textLength() < text.size()) {
            // Elision works on a single line, so simplified() first turns line breaks and runs of
            // spaces into single spaces.
            out +=
                metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out += piece;
    }
    layout.endLayout();
    return out;
}

MetadataView::MetadataView(const QString& path, const QColor& accent, QWidget* parent)
    : QScrollArea(parent) {
    setFixedSize(side, side);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Kept visible so that its width is a constant part of the sum for valueWidth.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(ViewText::tr("Infos de la photo"));

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* name = new QLabel(FilePaths::fileName(path), content);
    name->setFont(Fonts::headline(font()));
    name->setWordWrap(true);
    column->addWidget(name);

    // The 28 is the column's two side margins of 14. With a scroll bar 14 pixels wide, 420 - 28 -
    // 14 - 140 leaves 238 for a value.
    const QFont caption = Fonts::caption(font());
    // Room for a value: the view less its padding, the scroll bar and a key column.
    const int valueWidth = side - 28 - verticalScrollBar()->sizeHint().width() - 140;
    for (const MetadataSection& section : MetadataSection::read(path)) {
        sections_ << section.name;
        auto* title = new QLabel(section.name, content);
        title->setFont(Fonts::subheadline(font()));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, accent);
        title->setPalette(pal);
        column->addWidget(title);

        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(3);
        int r = 0;
        for (const MetadataSection::Row& row : section.rows) {
            auto* key = new QLabel(row.key, content);
            key->setFont(caption);
            key->setForegroundRole(QPalette::PlaceholderText);
            key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            auto* value =
                new QLabel(clampLines(row.value, caption, valueWidth, maxValueLines), content);
            value->setFont(caption);
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
            value->setAccessibleName(row.key);
            // Carries the uncut value, which the label's own text may lack.
            value->setAccessibleDescription(row.value);
            // The texts differ when clampLines() shortened or altered the value; a value shown
            // whole gets no tooltip.
            if (value->text() != row.value) value->setToolTip(row.value);
            grid->addWidget(key, r, 0);
            grid->addWidget(value, r, 1);
            ++r;
        }
        // Gives the spare width to the values, leaving the keys as narrow as their text.
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    }
    column->addStretch(1);
    setWidget(content);
}

}  // namespace plumo
