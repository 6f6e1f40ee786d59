/*
 * Paints the program's images with QPainter instead of loading files. Each toolbar drawing starts
 * from a transparent canvas and draws in 32-unit coordinates, and makeImageList() places the
 * drawings at fixed indices of a 14-entry list. drawApplicationIcon() repeats the clipboard
 * drawing scaled to any size and adds bar rows built from module strings. applicationIcon()
 * renders that image at six sizes into one QIcon.
 */
#include "gui/icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A transparent fill means only the painted shapes show over the toolbar's background.
QPixmap canvas() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    return pm;
}

QIcon drawDisk() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 1.5));
    p.setBrush(QColor(150, 155, 170));
    p.drawRoundedRect(QRectF(3, 9, 26, 16), 3, 3);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(5, 11, 22, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QRectF(22, 19.5, 4, 4));
    return QIcon(pm);
}

QIcon drawClipboard() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 70, 30), 1.2));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(5, 4, 20, 26), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 8, 14, 19));
    p.setBrush(QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(10, 2, 10, 5), 1.5, 1.5);
    p.setPen(QPen(QColor(80, 80, 200), 1));
    // Four ruled lines, at y 12, 16, 20 and 24.
    for (int y = 12; y < 26; y += 4)
        p.drawLine(QPointF(10, y), QPointF(19, y));
    // pencil
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(QColor(250, 200, 40));
    QPolygonF pencil;
    pencil << QPointF(30, 10) << QPointF(32, 12) << QPointF(20, 26) << QPointF(17, 27)
           << QPointF(18, 24);
    p.drawPolygon(pencil);
    return QIcon(pm);
}

QIcon drawNotepad() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(QColor(255, 250, 205));
    p.drawRect(QRectF(4, 5, 20, 25));
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    // Five rings along the pad's top edge, at x 7, 11, 15, 19 and 23.
    for (int x = 7; x < 24; x += 4)
        p.drawLine(QPointF(x, 3), QPointF(x, 7));
    p.setPen(QPen(QColor(150, 150, 220), 1));
    // Four ruled lines, from y 12 to 24.
    for (int y = 12; y < 28; y += 4)
        p.drawLine(QPointF(6, y), QPointF(22, y));
    p.setPen(QPen(QColor(20, 20, 90), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 8), QPointF(18, 25));
    return QIcon(pm);
}

QIcon drawCross() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(210, 30, 30), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(25, 25));
    p.drawLine(QPointF(25, 7), QPointF(7, 25));
    return QIcon(pm);
}

QIcon drawBin() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 80, 50), 1.2));
    p.setBrush(QColor(120, 170, 120));
    QPolygonF body;
    body << QPointF(7, 9) << QPointF(25, 9) << QPointF(23, 30) << QPointF(9, 30);
    p.drawPolygon(body);
    p.drawRect(QRectF(5, 6, 22, 3));
    p.drawRect(QRectF(13, 3, 6, 3));
    p.setPen(QPen(QColor(40, 70, 40), 1.2));
    // Three grooves in the body, at x 12, 16 and 20.
    for (int x = 12; x <= 20; x += 4)
        p.drawLine(QPointF(x, 12), QPointF(x, 27));
    return QIcon(pm);
}

QIcon drawInfo() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 150), 1.2));
    p.setBrush(QColor(50, 110, 210));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 6.5, 4.5, 4.5));
    p.drawRoundedRect(QRectF(14, 13, 4.5, 13), 1, 1);
    return QIcon(pm);
}

// This is the only drawing made at 16 x 16 and without antialiasing. It is placed into the list
// the same way as the 32 x 32 ones.
QIcon drawSmallFolder() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    return QIcon(pm);
}

QIcon drawTools() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // screwdriver
    p.setPen(QPen(QColor(120, 120, 130), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(20, 20));
    p.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(27, 27));
    // wrench
    p.setPen(QPen(QColor(90, 90, 100), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 7), QPointF(8, 24));
    p.setPen(QPen(QColor(90, 90, 100), 2.5));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: each arc starts at 200 or 20 degrees and spans
    // 270. The 90 degrees left open form each jaw of the wrench.
    p.drawArc(QRectF(22, 2, 8, 8), 200 * 16, 270 * 16);
    p.drawArc(QRectF(3, 22, 8, 8), 20 * 16, 270 * 16);
    return QIcon(pm);
}

} // namespace

QImage drawApplicationIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing stays in 32-unit coordinates at every size. For example, size 16 scales by 0.5
    // and size 256 by 8.
    p.scale(size / 32.0, size / 32.0);
    // the clipboard of the toolbar, holding a waybill
    p.setPen(QPen(QColor(110, 70, 30), 1.2));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(3.5, 3, 25, 28), 2.5, 2.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 6.5, 19, 22));
    p.setBrush(QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(10.5, 1, 11, 5), 1.5, 1.5);
    p.setPen(QPen(QColor(80, 80, 200), 1.2));
    // Two lines are drawn, at y 10 and y 13.
    for (int y = 10; y <= 13; y += 3)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    // the waybill's stacked symbol: three rows of 24 modules, 1 for a bar
    static const char* const rows[] = {"111010011101100101110101", "111010100111001101110101",
                                       "111010110010011101110101"};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    // At 16/24 of a unit per module, the 24 modules span x 8 to 24 in the 32-unit drawing.
    const double module = 16.0 / 24;
    for (int r = 0; r < 3; ++r) {
        // each bar in one piece, so that it stays solid at the small sizes
        for (int m = 0; m < 24;) {
            int end = m;
            while (end < 24 && rows[r][end] == rows[r][m])
                ++end;
            if (rows[r][m] == '1')
                p.drawRect(QRectF(8 + m * module, 16.5 + r * 3.6, (end - m) * module, 3.2));
            m = end;
        }
    }
    return img;
}

QIcon applicationIcon() {
    QIcon icon;
    // Each size is painted on its own rather than scaled down from a larger one, so QIcon picks
    // the nearest exact size.
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawApplicationIcon(size)));
    return icon;
}

QList<QIcon> makeImageList() {
    // The list starts with 14 null icons. Indices 0, 7, 9, 10, 11 and 13 are never assigned, so
    // they stay empty.
    QList<QIcon> list(14);
    list[1] = drawDisk();
    list[2] = drawClipboard();
    list[3] = drawNotepad();
    list[4] = drawCross();
    list[5] = drawBin();
    list[6] = drawSmallFolder();
    list[8] = drawInfo();
    list[12] = drawTools();
    return list;
}
