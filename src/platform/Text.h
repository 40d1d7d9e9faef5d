#pragma once
// Text helpers for the program's single-byte code page (Windows-1252). Core text is kept in
// that code page exactly as files hold it; UTF-8 appears only at the toolkit boundary.

#include <string>
#include <string_view>

namespace tolvar {

char UpperChar1252(char c);
char LowerChar1252(char c);
std::string ToUpper1252(std::string_view text);
// Whether ToUpper1252 would give text back unchanged.
bool IsUpper1252(std::string_view text);
std::string ToLower1252(std::string_view text);
bool EqualsNoCase1252(std::string_view a, std::string_view b);
bool StartsWithNoCase1252(std::string_view text, std::string_view prefix);

// Conversions at the boundary. Characters with no place in the code page become '?'.
std::string Utf8From1252(std::string_view text);
std::string Utf8To1252(std::string_view text);

// Trims spaces, tabs and line ends from both sides.
std::string Trim(std::string_view text);

// Which characters EscapeMarkup writes as entities besides "&", "<" and ">".
enum class MarkupQuotes { Keep, Escape };

// Text made safe to place in HTML or XML: "&", "<" and ">" become entities, and with
// MarkupQuotes::Escape '"' too (text that may land in a quoted attribute value).
std::string EscapeMarkup(std::string_view text, MarkupQuotes quotes = MarkupQuotes::Escape);

}  // namespace tolvar
