#pragma once
// The program's bitmaps: one entry per IDB_ name, with its size and the code that draws it.
// Every picture is drawn from flat shapes in one palette, so a size variant is the same
// drawing at another scale and a new bitmap fits in beside the old ones.

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace bitmaps {

struct BitmapEntry {
    QString name;  // "IDB_CONTINUE"; the file is name + ".png"
    int width;
    int height;
    bool opaque;   // tiles and backgrounds have no transparency
    std::function<void(QPainter&, const QRectF&)> draw;
};

const std::vector<BitmapEntry>& Catalog();

// The desktop icons, square at any size: the program's own, and that of its return files.
void DrawAppIcon(QPainter& p, const QRectF& box);
void DrawReturnFileIcon(QPainter& p, const QRectF& box);

}  // namespace bitmaps
