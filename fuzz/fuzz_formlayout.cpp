// Feeds arbitrary bytes to the form page layout reader, then draws, hit-tests and walks the
// fields of whatever was read: damaged layouts keep what is whole and never crash.

#include <cstdint>
#include <vector>

#include "forms/FormPage.h"
#include "forms/FormWnd.h"
#include "platform/RecordingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolvar::CFormPage page;
    page.Read(data, size);
    tolvar::CFormWnd wnd;
    wnd.ShowPage(page, nullptr);
    tolvar::RecordingCanvas canvas(false);
    wnd.Draw(canvas, {0, 0, 1000, 1400});
    wnd.SetScale(0.5);
    wnd.Draw(canvas, {-100, -100, 100000, 100000});
    int field = wnd.FirstField();
    for (int i = 0; i < 50 && field != 0; ++i) field = wnd.NextField(field, (i & 1) ? -1 : 1);
    wnd.HitTest(10, 10);
    return 0;
}
