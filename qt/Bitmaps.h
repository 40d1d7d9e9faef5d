#pragma once
// The program's pictures: the IDB_ bitmaps of res/bitmaps, built into the program as Qt
// resources under ":/bitmaps/", and the toolbar pictures of the commands.

#include <QIcon>
#include <QPixmap>
#include <QString>

// A bitmap by name ("IDB_GTILE3"); a null pixmap when there is none. Its size is the bitmap's.
QPixmap TolvarBitmap(const QString& name);

// Decodes every ordinary-size bitmap, for TolvarBitmap to take as it is asked for: run on a
// thread of its own while the program starts, so that the first page finds its pictures
// decoded. Any thread, with or without the application object; a bitmap asked for before it
// is decoded here is decoded as usual.
void DecodeBitmapsAhead();

// The bitmap for the program's screens: on a screen with a scale above 1, its variant drawn at
// twice the size ("IDB_NAME@2x"), with a device pixel ratio of 2, when there is one. Its
// deviceIndependentSize() is the bitmap's size.
QPixmap TolvarScreenBitmap(const QString& name);

// The bitmap as an icon with both of its sizes, so that each screen draws the one that fits;
// the large one is decoded the first time a scaled screen asks for it.
QIcon TolvarIcon(const QString& name);

// A command's toolbar picture: an IDB_ bitmap, or "std:" and one of new, open, save, print,
// cut, copy, paste. Anything else, or nothing, gives a plain tile with the initials of text.
// The picture is made the first time it is drawn.
QIcon CommandIcon(const QString& image, const QString& text);

// The same picture, made now.
QIcon MakeCommandIcon(const QString& image, const QString& text);
