// Laying out a report of 2,000 table rows (line, description, two amounts; a link per row) on
// the fixed-metrics canvas, which is what the page costs beyond the toolkit's own text
// measuring; the goal is under 50 ms. Then redrawing a 640 x 480 window of it at a scroll
// position, against drawing the whole page: the counters show how many drawing calls each
// makes, so a redraw that strays beyond what is visible shows at once.

#include <benchmark/benchmark.h>

#include <string>

#include "html/HTMLLayout.h"
#include "html/HTMLParser.h"
#include "platform/RecordingCanvas.h"

namespace {

std::string ReportPage(int rows) {
    std::string page =
        "<html><body><h2 align=center>Capital Gains Summary</h2>"
        "<table border=1 cellpadding=2 cellspacing=0 width=\"100%\">"
        "<tr bgcolor=#165644><th align=left width=10%><font color=white>Line</font></th>"
        "<th align=left><font color=white>Description</font></th>"
        "<th align=right width=15%><font color=white>Cost</font></th>"
        "<th align=right width=15%><font color=white>Proceeds</font></th></tr>\n";
    for (int i = 0; i < rows; ++i) {
        std::string n = std::to_string(i + 1);
        page += "<tr><td><a href=\"taxform:USD1099B," + n + "\">" + n + "</a></td><td>" +
                std::to_string(100 + i % 900) + " shares of Example Holdings Class " + std::string(1, 'A' + i % 3) +
                " sold " + std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) +
                "/03</td><td align=right>" + std::to_string(1234 + i * 7) + ".00</td><td align=right><b>" +
                std::to_string(2345 + i * 11) + ".00</b></td></tr>\n";
    }
    return page + "</table><p>Totals are carried to Schedule D.</body></html>";
}

struct Report {
    Report() {
        tolvar::CHTMLParser parser;
        parser.ParseText(ReportPage(2000), document);
    }
    tolvar::CHTMLDocument document;
};

Report& TheReport() {
    static Report report;
    return report;
}

void BM_LayoutReport2000Rows(benchmark::State& state) {
    Report& report = TheReport();
    tolvar::HtmlPoint extent;
    for (auto _ : state) {
        // A new canvas each time: nothing measured before is reused.
        tolvar::RecordingCanvas canvas(false);
        extent = tolvar::LayoutHTMLPage(canvas, report.document, 800);
        benchmark::DoNotOptimize(extent);
    }
    state.counters["page_height"] = extent.y;
}
BENCHMARK(BM_LayoutReport2000Rows)->Unit(benchmark::kMillisecond);

void BM_RelayoutReportNewWidth(benchmark::State& state) {
    // A window resized: the same canvas, so widths measured before are kept.
    Report& report = TheReport();
    tolvar::RecordingCanvas canvas(false);
    int width = 700;
    for (auto _ : state) {
        width = width == 700 ? 900 : 700;
        benchmark::DoNotOptimize(tolvar::LayoutHTMLPage(canvas, report.document, width));
    }
}
BENCHMARK(BM_RelayoutReportNewWidth)->Unit(benchmark::kMillisecond);

void BM_RedrawVisibleWindow(benchmark::State& state) {
    Report& report = TheReport();
    tolvar::RecordingCanvas measure(false);
    tolvar::HtmlPoint extent = tolvar::LayoutHTMLPage(measure, report.document, 640);
    tolvar::RecordingCanvas canvas(false);
    int y = 0;
    for (auto _ : state) {
        canvas.Clear();
        y = (y + 4817) % (extent.y - 480);
        tolvar::DrawHTMLPage(canvas, report.document, {0, 0, 640, 480}, {0, y});
    }
    state.counters["draw_calls"] = canvas.DrawCount();
    state.counters["texts"] = canvas.TextCount();
}
BENCHMARK(BM_RedrawVisibleWindow)->Unit(benchmark::kMicrosecond);

void BM_ScrollStrip(benchmark::State& state) {
    // Scrolling by one line: only the 16-pixel strip that comes into view is drawn.
    Report& report = TheReport();
    tolvar::RecordingCanvas measure(false);
    tolvar::HtmlPoint extent = tolvar::LayoutHTMLPage(measure, report.document, 640);
    tolvar::RecordingCanvas canvas(false);
    int y = 0;
    for (auto _ : state) {
        canvas.Clear();
        y = (y + 16) % (extent.y - 480);
        tolvar::DrawHTMLPage(canvas, report.document, {0, 464, 640, 480}, {0, y});
    }
    state.counters["draw_calls"] = canvas.DrawCount();
    state.counters["texts"] = canvas.TextCount();
}
BENCHMARK(BM_ScrollStrip)->Unit(benchmark::kMicrosecond);

void BM_DrawWholePage(benchmark::State& state) {
    Report& report = TheReport();
    tolvar::RecordingCanvas measure(false);
    tolvar::HtmlPoint extent = tolvar::LayoutHTMLPage(measure, report.document, 640);
    tolvar::RecordingCanvas canvas(false);
    for (auto _ : state) {
        canvas.Clear();
        tolvar::DrawHTMLPage(canvas, report.document, {0, 0, 640, extent.y}, {0, 0});
    }
    state.counters["draw_calls"] = canvas.DrawCount();
    state.counters["texts"] = canvas.TextCount();
}
BENCHMARK(BM_DrawWholePage)->Unit(benchmark::kMillisecond);

}  // namespace
