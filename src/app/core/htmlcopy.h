#pragma once
// Report text for the result viewer and the clipboard.
//
// Reports are HTML texts written the way a web browser reads them.  The
// viewer's own HTML reader differs in two ways that matter: it takes every
// "<" as the start of a tag (so "P<0.05" loses its text) and it ignores a
// font size given in percent.  viewerHtml() turns a report into the text the
// viewer is given, leaving the report itself unchanged.
//
// Copy: htmlcopyText() turns a piece of report HTML into tab-separated plain
// text, one line per table row.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The report prepared for display: stray "<" escaped, a body font size in
// percent replaced by points relative to `basePointSize`.  Made for a
// computation made aside, it stops with it (zstop::Stopped).
std::string viewerHtml(const std::string& report, double basePointSize);

// The part of a report that a "select all" yields: the body's content.
std::string reportBody(const std::string& report);

// The copy conversion: any report HTML (whole rows, a whole report or the
// text of one cell) as plain text without tags or entities.  Every table row
// is one line ending in CR LF, its cells separated by tabs, each cell's text
// in its grid column (a cell covering several columns or rows leaves theirs
// empty; a row of one spanning cell, a title, starts with a tab).  Text
// outside the tables keeps its line breaks.  "&nbsp; " and "<br> " read as
// "，", a lone "&nbsp;" as nothing, "<sup>" as "^".
std::string htmlcopyText(const std::string& fragment);

// Maps the characters of the viewer's document back to the report.
//
// `docText` holds one code point per document position (block and cell
// boundaries included).  For every position the result gives the byte range
// in `report` of the character shown there; a boundary gets an empty range
// between the previous and the next shown character.  A selection of
// positions [a, b) is the report text from begin[a] to end[b - 1].
struct DocMap {
  std::vector<size_t> begin, end;
};
DocMap mapDocumentToReport(const std::string& report, const std::u32string& docText);

// The report HTML for a selection given as byte offsets [begin, end) in the
// report.  A selection inside one table cell yields that cell's selected text;
// a selection that reaches over cells is widened to the whole table rows it
// touches, so the copy keeps the row and cell structure.
std::string selectionFragment(const std::string& report, size_t begin, size_t end);

// Where the tag opening at `lt` ends (one past its ">"), quoted attribute
// values skipped; npos when it does not end.
size_t htmlTagEnd(const std::string& s, size_t lt);
// The name of the tag `tag` ("<td ...>", "</TD>") in lower case.
std::string htmlTagName(std::string_view tag);
