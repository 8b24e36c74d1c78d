// Alias Manager stand-in: records that find a file again after it moved.
//
// An alias record keeps the target's absolute path, its path relative to the folder of a
// "from" file (when one is given), and its device and inode. Records live in memory of this
// stand-in: an AliasHandle is made by FSNewAlias or FSNewAliasMinimal and released with
// FSDisposeAlias, never with free or delete.
#pragma once

#include "Carbon/Files.h"

struct AliasRecord;
using AliasPtr = AliasRecord*;
using AliasHandle = AliasPtr*;

// A new record of `target`, with its path relative to `fromFile` (a file or folder; its
// containing folder is the base) when that is given. fnfErr for an invalid target.
[[nodiscard]] OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias);
[[nodiscard]] OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias);

// Finds the target again, in this order: the recorded absolute path when it still leads to the
// same device and inode; the path relative to `fromFile` (or the recorded from-file) with the
// same device and inode; an entry with that inode in the recorded folder (a rename); the
// absolute path, then the relative path, naming any item. `wasChanged` is true when the record
// was updated to a new place. fnfErr when nothing is found.
[[nodiscard]] OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target,
                                   Boolean* wasChanged);

// Releases a record made by FSNewAlias or FSNewAliasMinimal; null is ignored.
void FSDisposeAlias(AliasHandle alias);
