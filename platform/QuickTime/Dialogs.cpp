/*
 * Supplies empty bodies for the two update brackets; the window argument is ignored.
 */
#include "QuickTime/Dialogs.h"

void BeginUpdate(WindowRef) {}

void EndUpdate(WindowRef) {}
