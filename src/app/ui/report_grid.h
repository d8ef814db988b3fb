#pragma once
// The grid of the report tables in the result viewer, drawn cheaply.
//
// A report table is shown with a collapsed one-pixel grey grid.  The viewer
// draws collapsed borders edge by edge, looking up every cell's neighbours,
// which makes up about half the time of laying a report out and most of the
// time of painting it.  The same pixels come out of separate one-pixel cell
// borders with the cells one pixel closer together, so that neighbouring
// borders fall on the same line of pixels.
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;
class QTextTable;

// Turns every table of `doc` that has the collapsed one-pixel grid into one
// with separate overlapping borders, with margins and cell padding that keep
// every line and every character where the collapsed grid puts them (the
// columns get the same widths, at any viewer width).  Tables of any other look
// (another border, cells with borders or a background of their own) are left
// as they are.  Call it inside an edit block opened before the text was set,
// so that the document is laid out once, after the change.
void drawGridsWithSeparateBorders(QTextDocument* doc);

// The report style sheet (the head of every report) applied by hand: the
// viewer's text of a report with that exact <style> block left out and every
// cell of a report table (class table_style) centred by an attribute, which
// the viewer reads several times faster than it matches the style sheet
// against every element.  The table's own border, colour and width are in its
// tag already (viewerHtml); a cell whose own style aligns its text (the
// members of a cluster) keeps that style and gets no alignment of the
// sheet's.  Returns false, and leaves `html` as it is, for a text the shortcut
// would not show the same: without that style block, with another style
// block or a comment, a report table inside another table, cells or rows with
// attributes of their own (but a cell's span, its text to the left and the
// wrapping of a list), or the class named anywhere else.
bool applyReportStyleSheet(std::string& html);

// Sets the viewer's text of a report (viewerHtml) into `doc` and draws its
// grids with separate borders, the style sheet applied by hand where it can
// be.  The style sheet gives the cells of a report table the table's grey
// border colour, which only a table that keeps its collapsed grid shows: a
// report that has one is read again with its style sheet.  Call it inside an
// edit block, as drawGridsWithSeparateBorders.
void setReportHtml(QTextDocument* doc, const std::string& viewerText);

// The tables of a document in the order they were made (for a document set
// from HTML, their order in the text), also inside an edit block.
std::vector<QTextTable*> reportTables(QTextDocument* doc);

// Adds `rows` (viewer text of whole rows: <tr><td>text</td>...</tr>, nothing
// else, every cell's text plain, without entities) to the end of the last
// table of `doc`, which ends the document, each cell with the formats of the
// cell above it in the table's last row: the document then holds what
// setting the text with those rows in its table gives, at a fraction of the
// cost (no HTML to read).  False, and `doc` left as it was, when the rows or
// the table are not so (a row of another number of cells, a cell across
// rows or columns, a last row whose cells hold more than one format).
bool appendRowsLikeTheLast(QTextDocument* doc, std::string_view rows);
