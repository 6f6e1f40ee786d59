// The program's own drawings: the toolbar images and the application icon. Qt Gui only, so that
// the icon tool (makeicons.cpp) paints the icon without the windows.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The toolbar images, 14 entries of 32 x 32; unused indices are empty.
QList<QIcon> makeImageList();

// The application's icon, drawn as the toolbar images are: the clipboard with a waybill and its
// symbol, size x size pixels on a transparent ground.
QImage drawApplicationIcon(int size);
// The icon at the sizes of the hicolor theme, for the windows.
QIcon applicationIcon();
