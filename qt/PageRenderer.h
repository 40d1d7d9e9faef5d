#pragma once
// A page drawn into a picture as the program's HTML window would show it: the width given, as
// tall as the page. Used by tolvar-render (behind "tvtool render") and the picture tests.

#include <QImage>

#include <filesystem>
#include <string>

// source: a file, "string:" and HTML, "BOOK/PAGE" or "topic:BOOK/TOPIC" of the program
// folder's help books. A null image, and the reason in error, when nothing could be shown.
QImage RenderHtmlPage(const std::string& source, int width, const std::filesystem::path& programDir,
                      std::string& error);
