/*
 * Gives a table one font by setting its row height and then each column's data cell; a default
 * line height of 14 makes rows of 16.
 */
#include "CocoaX/NSTableView_Utilities.h"

void NSTableView_setFontUtility(NSTableView* tableView, const NSFont& font)
{
    if (tableView == nullptr)
        return;
    tableView->setRowHeight(NSLayoutManager::defaultLineHeightForFont(font) + 2);
    const QList<NSTableColumn*> columns = tableView->tableColumns();
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        (*it)->setDataCellFont(font);
}

bool import_NSTableView_Utilities()
{
    return true;
}
