// tvtool's main, under another name, for the command line fuzz target.
#define main TvtoolMain
#include "../tools/tvtool/main.cpp"
