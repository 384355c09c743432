#pragma once

#include "AppIdentity.h"

#include <QLabel>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QListView;

namespace vey {

// Icon (30 × 30), then the name in a bold title font; padded by 10 points.
class AppSidebarHeader : public QWidget {
public:
    explicit AppSidebarHeader(const AppIdentity& identity, QWidget* parent = nullptr);
};

// A link whose underline is dotted, as Qt's rich text cannot draw one.
class DottedLink : public QLabel {
    Q_OBJECT
public:
    DottedLink(const QString& text, QUrl url, QWidget* parent = nullptr);
    QUrl url() const { return url_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl url_;
};

// "Plumo, version 1.2 · <the maker's site>" in the caption font and the secondary colour.
class AppSidebarFooter : public QWidget {
public:
    AppSidebarFooter(const AppIdentity& identity, const std::optional<QString>& version,
                     QWidget* parent = nullptr);
    // The version of the build (or of scripts/bundle.sh in a development run).
    explicit AppSidebarFooter(const AppIdentity& identity, QWidget* parent = nullptr);

    static QString caption(const AppIdentity& identity, const std::optional<QString>& version);
    static QUrl siteURL();
    static QString siteTip();

protected:
    // Too narrow for one line: the link goes under the version rather than cut it.
    void resizeEvent(QResizeEvent* event) override;

private:
    int oneLineWidth() const;

    QBoxLayout* row_;
    QLabel* dot_;
};

// A selected row: its content in the accent colour, semibold, on a rounded plate of the accent
// at 22 %, inset by 10 points on both sides; other rows in the text colour on nothing.
class AppSidebarRowDelegate : public QStyledItemDelegate {
public:
    explicit AppSidebarRowDelegate(QColor accent, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int inset = 10;
    static constexpr qreal plateOpacity = 0.22;
    static constexpr qreal cornerRadius = 6;

private:
    QColor accent_;
};

// The sidebar list look: no frame, no own background, our rows.
void appSidebar(QListView& list, const AppIdentity& identity);

// Font sizes of the kit relative to the body font, as the platform's text styles are.
QFont titleFont(const QFont& body, int weight);
QFont captionFont(const QFont& body);

}  // namespace vey
