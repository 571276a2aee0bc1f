// TDBGrid to assistive technology (a screen reader, through Qt's accessibility: AT-SPI on
// Linux, UI Automation on Windows): a table whose rows are the grid's rows that show a record,
// under one column header per column, each cell's text as its name, the current cell as the
// focused (and selected) one, and a marked row's findings (OnRowMark's text, after a cell's
// own note) as its cells' description and the row's.
//
// The table reads what it tells through the grid, as painting does (the dataset's buffers and
// field reads): it holds no copy of the data. A cell's interface is made when it is first asked
// for and kept for its place (row and column) while the grid lives, so a list of a million
// lines costs no more than the rows in view.
#pragma once

#include <functional>

class QAccessibleEvent;
class TDBGrid;

// Makes Qt ask this module for every TDBGrid's interface. Called by TDBGrid's constructor;
// later calls do nothing.
void InstallDBGridAccessibility();

// Tell assistive technology, when it listens, what changed: the rows as a whole (an open, a
// close, a new layout: DBGridAccessibleReset), or the current cell (a move, a scroll, the
// focus coming in: DBGridAccessibleFocus, which moves the focus to the current cell while the
// grid has the focus).
void DBGridAccessibleReset(TDBGrid& grid);
void DBGridAccessibleFocus(TDBGrid& grid);

// Where the events go: when empty (the default), to Qt's accessibility while assistive
// technology listens (QAccessible::isActive); else always to this (tests, which have no
// assistive technology listening, see what it would be told).
inline std::function<void(QAccessibleEvent&)> DBGridAccessibleSink;
