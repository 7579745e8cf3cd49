/*
 * Draws the launcher's 24 by 24 pixel button icons in code, choosing a picture by the button's
 * object name. Small helpers paint a shaded cube, a bug, a bird stroke and a white letter on a
 * disc with the painter they are given, and LauncherGlyph combines them with its own shapes. A
 * name that matches no branch gets a fully transparent icon.
 */
#include "shell/windows/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

// The front square starts at o with side s; the top and side faces are parallelograms shifted by
// d, which points right and up because y grows downwards. For s = 8, d is (3.6, -2.8).
void cube(QPainter& p, QPointF o, double s, QColor c)
{
    const QPointF d(s * 0.45, -s * 0.35);
    const QPolygonF front{o, o + QPointF(s, 0), o + QPointF(s, s), o + QPointF(0, s)};
    const QPolygonF top{o, o + d, o + d + QPointF(s, 0), o + QPointF(s, 0)};
    const QPolygonF side{o + QPointF(s, 0), o + d + QPointF(s, 0), o + d + QPointF(s, s), o + QPointF(s, s)};
    // The top is drawn lighter and the side darker than the front, and all three share a darker
    // outline, which gives the cube its lit look.
    p.setPen(QPen(c.darker(200), 1));
    p.setBrush(c);
    p.drawPolygon(front);
    p.setBrush(c.lighter(140));
    p.drawPolygon(top);
    p.setBrush(c.darker(130));
    p.drawPolygon(side);
}

// Draws three legs and then two body ellipses over their middle; the outer legs end one pixel
// further out (y -4 and 4 instead of -3 and 3), so they splay.
void bug(QPainter& p, QPointF at, QColor c)
{
    p.setPen(QPen(c.darker(180), 1));
    for (int i = -1; i <= 1; ++i) {
        p.drawLine(at + QPointF(-6, i * 3), at + QPointF(6, i * 3 + (i == 0 ? 0 : i)));
    }
    p.setBrush(c);
    p.drawEllipse(at + QPointF(-4, 0), 3.5, 3);
    p.drawEllipse(at + QPointF(2, 0), 4, 3.5);
}

// An open stroke of two curves that meet at `at`, with wing tips s to either side and 0.3 s above;
// the brush is cleared so only the line shows.
void bird(QPainter& p, QPointF at, double s, QColor c)
{
    QPainterPath path;
    path.moveTo(at + QPointF(-s, -s * 0.3));
    path.quadTo(at + QPointF(-s * 0.4, -s * 0.8), at);
    path.quadTo(at + QPointF(s * 0.4, -s * 0.8), at + QPointF(s, -s * 0.3));
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A white letter on a coloured disc.
void letterDisc(QPainter& p, QColor colour, const QString& letter)
{
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // The disc is centred at (12, 12) with radius 10, filling most of the 24-pixel pixmap, and the
    // letter is centred in the whole pixmap.
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, letter);
}

} // namespace

QIcon LauncherGlyph(const QString& name)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    if (name == "VyreBtn") {
        // The red cube is drawn second, so it overlaps the green one.
        cube(p, {3, 10}, 8, QColor(60, 160, 60));
        cube(p, {11, 12}, 8, QColor(200, 60, 60));
    } else if (name == "VyreEditorBtn") {
        p.setPen(QPen(Qt::gray, 1));
        // Lines at 2, 7, 12, 17 and 22 make a grid of 5-pixel cells; the two green squares sit
        // inside cells, and the brown stroke is drawn last so it lies over the grid.
        for (int i = 0; i <= 4; ++i) {
            p.drawLine(2 + i * 5, 2, 2 + i * 5, 22);
            p.drawLine(2, 2 + i * 5, 22, 2 + i * 5);
        }
        p.fillRect(8, 8, 4, 4, QColor(0, 128, 0));
        p.fillRect(13, 13, 4, 4, QColor(0, 128, 0));
        p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(14, 20, 22, 4);
    } else if (name == "VyreColorChoiceBtn") {
        const QColor colours[] = {QColor(192, 192, 192), QColor(255, 255, 0), QColor(0, 128, 0), QColor(255, 0, 0)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.setPen(Qt::black);
            // i % 2 picks the column and i / 2 the row, putting the four circles at (7, 7), (17,
            // 7), (7, 17) and (17, 17).
            p.drawEllipse(QPointF(7 + (i % 2) * 10, 7 + (i / 2) * 10), 5, 5);
        }
    } else if (name == "TermitesBtn") {
        p.fillRect(3, 15, 4, 3, QColor(180, 130, 60));
        p.fillRect(16, 4, 4, 3, QColor(180, 130, 60));
        bug(p, {12, 12}, QColor(150, 90, 40));
    } else if (name == "AntsBtn") {
        p.setBrush(QColor(90, 200, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(18, 18), 4, 4);
        bug(p, {10, 9}, QColor(40, 40, 40));
    } else if (name == "GRFBtn") {
        p.fillRect(0, 18, 24, 6, QColor(70, 170, 50));
        p.setBrush(QColor(230, 230, 230));
        p.setPen(QPen(Qt::gray, 1));
        p.drawEllipse(QPointF(7, 14), 4, 3);
        p.drawEllipse(QPointF(6, 9), 1.2, 3);
        p.setBrush(QColor(220, 110, 20));
        p.drawEllipse(QPointF(17, 12), 5, 3.5);
        // The small triangle above the orange ellipse is drawn with the same brush and pen as the
        // ellipse.
        p.drawPolygon(QPolygonF{QPointF(19, 8), QPointF(21, 4), QPointF(22, 9)});
    } else if (name == "Birds") {
        bird(p, {8, 10}, 6, QColor(30, 60, 160));
        bird(p, {17, 16}, 5, QColor(30, 60, 160));
    } else if (name == "Fish") {
        p.setBrush(QColor(90, 160, 220));
        p.setPen(QPen(QColor(30, 80, 140), 1));
        p.drawEllipse(QPointF(11, 12), 7, 4.5);
        p.drawPolygon(QPolygonF{QPointF(17, 12), QPointF(23, 7), QPointF(23, 17)});
    } else if (name == "TorsoBtn") {
        p.setBrush(QColor(230, 180, 150));
        p.setPen(QPen(QColor(150, 100, 80), 1));
        p.drawEllipse(QPointF(12, 5), 3.5, 3.5);
        p.drawRoundedRect(QRectF(6, 9, 12, 13), 4, 4);
    } else if (name == "ToolsBtn") {
        p.setPen(QPen(QColor(110, 110, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(5, 19, 17, 7);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(18, 6), 3, 3);
    } else if (name == "HelpBtn") {
        letterDisc(p, QColor(40, 110, 200), "?");
    } else if (name == "AboutBtn") {
        letterDisc(p, QColor(40, 150, 90), "i");
    } else if (name == "ExitBtn") {
        p.setBrush(QColor(150, 90, 50));
        p.setPen(QPen(QColor(90, 50, 20), 1));
        p.drawRect(5, 3, 11, 18);
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 12, 22, 12);
        p.drawLine(22, 12, 18, 8);
        p.drawLine(22, 12, 18, 16);
    }
    return QIcon(pixmap);
}

} // namespace shell
