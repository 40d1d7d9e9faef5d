#pragma once
// The Canvas seam on a QPainter: widgets, images and printers. Text is measured at 96 dots
// per inch on a fixed reference device whatever the painter's device, so a page lays out the
// same on screen, in a picture and on paper; a printer painter is scaled to 96 dots per inch
// by its owner. Faces pages name are mapped to the metric-compatible Liberation faces.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Canvas.h"

// A picture with its pixels, as the Qt image source loads it.
class QtCanvasImage final : public tolvar::CanvasImage {
public:
    // A picture drawn for a screen scale above 1 keeps its device pixel ratio; its size for the
    // layout is the size it covers.
    QtCanvasImage(std::string name, QImage image);
    const QImage& Image() const { return image_; }
    // The picture with every pixel of the colour made transparent (kept for the next call).
    const QImage& Transparent(tolvar::CanvasColor color) const;

private:
    QImage image_;
    mutable QImage masked_;
    mutable QRgb maskedFor_ = 0;
    mutable bool hasMasked_ = false;
};

class QtCanvas final : public tolvar::Canvas {
public:
    // painter may be null for a canvas that only measures.
    explicit QtCanvas(QPainter* painter = nullptr);
    ~QtCanvas() override;

    // "Arial" -> "Liberation Sans" and the like; other faces as named.
    static QString FamilyFor(const std::string& face);
    // The Qt font of a canvas font, set up as the canvas measures it (no kerning, full hinting):
    // a widget that draws its own text in this font draws it as wide as the layout measured.
    static QFont QtFont(const tolvar::CanvasFont& font);
    static QString FromCodePage(std::string_view text);  // Windows-1252 to Unicode

    void SetFont(const tolvar::CanvasFont& font) override;
    tolvar::CanvasFontMetrics GetFontMetrics() override;
    int TextWidth(std::string_view text) override;
    int CharWidth(char c) override;

    void DrawText(int x, int baseline, std::string_view text, tolvar::CanvasColor color) override;
    void DrawLine(int x1, int y1, int x2, int y2, tolvar::CanvasColor color, int width) override;
    void FillRect(const tolvar::CanvasRect& rect, tolvar::CanvasColor color) override;
    void FrameRect(const tolvar::CanvasRect& rect, tolvar::CanvasColor color, int width) override;
    void FillEllipse(const tolvar::CanvasRect& bounds, tolvar::CanvasColor color) override;
    void DrawPolygon(const std::vector<tolvar::CanvasPoint>& points, tolvar::CanvasColor color, bool fill) override;
    bool DrawPicture(std::string_view data, const tolvar::CanvasRect& target) override;
    void DrawImage(const tolvar::CanvasImage& image, int x, int y,
                   std::optional<tolvar::CanvasColor> transparent) override;
    void DrawFocusRect(const tolvar::CanvasRect& rect) override;
    void SetClip(const tolvar::CanvasRect& rect) override;
    void ResetClip() override;

private:
    // A font and its widths, measured against the reference device, so the same for every
    // canvas: kept for the thread's whole run. A character's width is measured when first asked
    // for; measuring all 224 at once cost every new canvas (one per paint) a search of the
    // fallback fonts for the code page's characters no face has.
    struct FontEntry {
        explicit FontEntry(const QFont& f);
        QFont font;
        QFontMetrics metrics;
        int ascent = 0;
        int descent = 0;
        std::array<int, 256> widths;  // -1 until measured
    };
    static FontEntry& Entry(const tolvar::CanvasFont& font);

    QPainter* painter_;
    FontEntry* current_ = nullptr;
    struct Clip {
        bool clipped;
        QRegion region;
    };
    std::vector<Clip> clips_;
};
