#pragma once
// The grid of the report tables in the result viewer, drawn cheaply.
//
// A report table is shown with a collapsed one-pixel grey grid.  The viewer
// draws collapsed borders edge by edge, looking up every cell's neighbours,
// which makes up about half the time of laying a report out and most of the
// time of painting it.  The same pixels come out of separate one-pixel cell
// borders with the cells one pixel closer together, so that neighbouring
// borders fall on the same line of pixels.
class QTextDocument;

// Turns every table of `doc` that has the collapsed one-pixel grid into one
// with separate overlapping borders, with margins and cell padding that keep
// every line and every character where the collapsed grid puts them (the
// columns get the same widths, at any viewer width).  Tables of any other look
// (another border, cells with borders or a background of their own) are left
// as they are.  Call it inside an edit block opened before the text was set,
// so that the document is laid out once, after the change.
void drawGridsWithSeparateBorders(QTextDocument* doc);
