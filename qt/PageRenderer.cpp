#include "PageRenderer.h"

#include <QPainter>

#include "QtCanvas.h"
#include "QtImageSource.h"
#include "html/HTMLWnd.h"

QImage RenderHtmlPage(const std::string& source, int width, const std::filesystem::path& programDir,
                      std::string& error) {
    width = std::clamp(width, 32, 8000);
    QtCanvas measure;
    QtImageSource images;
    tolvar::CHTMLWnd page;
    page.SetImageSource(&images);
    page.SetClientSize(width, 100);
    page.SetMeasureCanvas(&measure);
    if (!tolvar::ShowPageSource(page, source, programDir, error)) return {};
    // As tall as the page: the window is given the page's whole height, so nothing scrolls.
    int height = std::clamp(page.Extent().y, 1, 60000);
    page.SetClientSize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(&painter);
    page.Paint(canvas, {0, 0, width, height});
    painter.end();
    return image;
}
