/*
 * Checks that NSTableView_setFontUtility makes rows the font's default line height plus 2 and
 * gives the font to both columns' data cells. A second font replaces the first on the same table,
 * and a null table is accepted.
 */
#include "CocoaX/NSTableView_Utilities.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NSTableView_Utilities, FontSetsRowHeightAndEveryColumnsFont)
{
    NSTableView table(NSMakeRect(0, 0, 200, 100));
    table.addTableColumn(new NSTableColumn("a"));
    table.addTableColumn(new NSTableColumn("b"));
    for (const NSFont& font : {NSFont::systemFontOfSize(NSFont::smallSystemFontSize()),
                               NSFont::userFixedPitchFontOfSize(18)}) {
        NSTableView_setFontUtility(&table, font);
        const CGFloat line = NSLayoutManager::defaultLineHeightForFont(font);
        EXPECT_FLOAT_EQ(table.rowHeight(), line + 2);
        // Qt's section size is a whole number, so the fractional row height is compared after
        // rounding.
        EXPECT_EQ(table.tableView()->verticalHeader()->defaultSectionSize(),
                  int(std::lround(line + 2)));
        for (NSTableColumn* column : table.tableColumns())
            EXPECT_EQ(column->dataCellFont(), font);
    }
    NSTableView_setFontUtility(nullptr, NSFont::systemFontOfSize(11)); // nothing to do
}

} // namespace
