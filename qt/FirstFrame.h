#pragma once
// Timing of a start: once a top-level window has drawn its first frame, print the monotonic
// clock in nanoseconds as "first-frame NS" on standard output and quit the event loop. The
// program and the benchmarks' empty window use the same hook, so their figures compare.

class QWidget;

void QuitAtFirstFrame(QWidget* window);

// The monotonic clock in nanoseconds, as the line above prints it.
long long MonotonicNanoseconds();
