// Table looks shared by the panels: one font for every row of a table.
//
// Main thread only.
#pragma once

#include "AppKit/NSFont.h"
#include "AppKit/NSTableView.h"

// setFontUtility: the row height becomes the font's default line height plus 2, and every
// column's data cell takes the font (last column first). Nothing for a nil table.
void NSTableView_setFontUtility(NSTableView* tableView, const NSFont& font);

bool import_NSTableView_Utilities();
