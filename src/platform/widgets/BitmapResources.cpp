/*
 * Answers bitmaps by name. A resource under :/BITMAP/ wins, then a registered painter, then a
 * navigator glyph drawn for DBN_ and LINUX_ names. Names are upper-cased both when registered and
 * when looked up, so lookup ignores case. The glyphs are drawn on a transparent 16 x 16 pixmap:
 * DBN_ ones antialiased with a 2 px blue pen, LINUX_ ones flat with a 1.5 px grey pen. An unknown
 * name yields a null pixmap.
 */
#include "BitmapResources.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace corvix {

namespace {

// The twelve navigator glyphs, 16 x 16, in a colour: arrows to move, plus and minus to insert and
// delete, a pencil to edit, a tick to post, a cross to cancel, a circle to refresh, a disk and a
// crossed disk for the cached updates.
QPixmap NavigatorGlyph(const QString& button, const QColor& color, bool flat)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The flat style turns antialiasing off and thins the pen.
    p.setRenderHint(QPainter::Antialiasing, !flat);
    p.setPen(QPen(color, flat ? 1.5 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    // A filled triangle 5 px wide spanning y 3 to 13 with its tip at y 8; triangle(true, 6) has
    // its tip at x 6 and its base at x 11.
    const auto triangle = [&](bool left, int x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // FIRST puts a bar at x 4 before a left triangle over x 6 to 11; LAST mirrors it with a
    // triangle over 5 to 10 and a bar at 12.
    if (button == "FIRST") {
        p.drawLine(4, 3, 4, 13);
        triangle(true, 6);
    } else if (button == "PRIOR") {
        triangle(true, 5);
    } else if (button == "NEXT") {
        triangle(false, 6);
    } else if (button == "LAST") {
        triangle(false, 5);
        p.drawLine(12, 3, 12, 13);
    } else if (button == "INSERT") {
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
    } else if (button == "DELETE") {
        p.drawLine(3, 8, 13, 8);
    } else if (button == "EDIT") {
        p.drawLine(4, 12, 12, 4);
        p.drawLine(3, 13, 5, 13);
    } else if (button == "POST") {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 4)}));
    } else if (button == "CANCEL") {
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    } else if (button == "REFRESH") {
        // Qt angles are in sixteenths of a degree: the arc starts at 30° and runs 300°, leaving a
        // gap on the right where the short stroke at x 12 sits.
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
        p.drawLine(12, 3, 12, 6);
    } else if (button == "APPLY UPDATES" || button == "CANCEL UPDATES") {
        // The brush is cleared so the disk's rectangle is drawn as an outline, not filled.
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 10, 10);
        p.drawLine(5, 3, 5, 7);
        p.drawLine(11, 3, 11, 7);
        p.drawLine(5, 7, 11, 7);
        if (button == "CANCEL UPDATES") {
            // The cross is always red and sits in the lower right corner of the disk, whatever the
            // colour passed in.
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.drawLine(9, 9, 14, 14);
            p.drawLine(14, 9, 9, 14);
        }
    } else {
        // Unknown button names give a null pixmap.
        return {};
    }
    return pixmap;
}

QHash<QString, std::function<QPixmap()>>& RegisteredBitmaps()
{
    // The registry is built on first use and lives for the whole process.
    static QHash<QString, std::function<QPixmap()>> bitmaps;
    return bitmaps;
}

}  // namespace

void RegisterBitmapResource(const QString& name, std::function<QPixmap()> painter)
{
    // Registering a name again replaces the earlier painter.
    RegisteredBitmaps().insert(name.toUpper(), std::move(painter));
}

QPixmap BitmapResource(const QString& name)
{
    const QString resource = ":/BITMAP/" + name.toUpper();
    // A resource file entry overrides both a registered painter and a drawn glyph of the same
    // name.
    if (QFile::exists(resource))
        return QPixmap(resource);
    const QString upper = name.toUpper();
    if (const auto painter = RegisteredBitmaps().constFind(upper); painter != RegisteredBitmaps().constEnd())
        return (*painter)();
    if (upper.startsWith("DBN_"))
        return NavigatorGlyph(upper.mid(4), QColor(0x1F, 0x4E, 0x8C), false);
    if (upper.startsWith("LINUX_"))
        return NavigatorGlyph(upper.mid(6), QColor(0x40, 0x40, 0x40), true);
    return {};
}

}  // namespace corvix
