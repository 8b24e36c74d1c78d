/*
 * Makes and resolves in-memory records that recognise a file by device and inode as well as by
 * path. FSResolveAlias tries matches of identity first and accepts a mere path match last. Unless
 * the recorded absolute path still leads to the same file, a successful search rewrites the
 * record, so the next one starts from the new place. A handle is a pointer to a separately
 * allocated pointer, and FSDisposeAlias frees both levels.
 */
#include "Carbon/Aliases.h"

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

struct AliasRecord {
    std::string absolutePath;
    std::string relativePath; // from the base folder; empty without a from-file
    std::string basePath;     // the from-file's folder when the record was made
    dev_t device = 0;
    ino_t inode = 0;
};

namespace {

// Empty parts are dropped: "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The path of `target` seen from the folder `base` (both absolute and canonical).
std::string RelativePath(const std::string& base, const std::string& target)
{
    const auto from = Split(base);
    const auto to = Split(target);
    // Counts the leading folders both paths share; each remaining base folder becomes one "../".
    // From /a/b to /a/c/f one part is shared, which gives "../c/f". Equal paths give ".".
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string out;
    for (std::size_t i = common; i < from.size(); ++i)
        out += "../";
    for (std::size_t i = common; i < to.size(); ++i)
        out += to[i] + (i + 1 < to.size() ? "/" : "");
    return out.empty() ? "." : out;
}

// A folder is its own base. Anything else, including a path that cannot be examined, gives its
// parent, and "/f" gives "/".
std::string FolderOf(const FSRef* ref)
{
    struct stat st {};
    if (::stat(ref->path, &st) == 0 && S_ISDIR(st.st_mode))
        return ref->path;
    std::string path = ref->path;
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool Valid(const FSRef* ref)
{
    // Asks for no catalogue fields; only the result code matters, as a test that the item can
    // still be reached.
    FSCatalogInfo info{};
    return ref != nullptr &&
           FSGetCatalogInfo(ref, kFSCatInfoNone, &info, nullptr, nullptr, nullptr) == noErr;
}

bool RefAt(const std::string& path, FSRef& out)
{
    // FSResolveAlias passes an empty string when it has no relative path, which simply counts as
    // not found.
    return !path.empty() &&
           FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &out, nullptr) == noErr;
}

// The device is needed too, since inode numbers are unique only within one file system.
bool Same(const AliasRecord& record, const FSRef& ref)
{
    return ref.device == record.device && ref.inode == record.inode;
}

// An entry of `folder` with the recorded device and inode.
bool FindByInode(const AliasRecord& record, const std::string& folder, FSRef& out)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        // A cheap filter on the directory entry, which carries no device number; the full
        // reference is compared below. Subfolders are not searched. `out` may hold a rejected
        // candidate unless the result is true.
        if (entry->d_ino != record.inode)
            continue;
        const std::string path = folder + (folder == "/" ? "" : "/") + entry->d_name;
        if (RefAt(path, out) && Same(record, out)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

OSErr NewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias)
{
    if (inAlias == nullptr)
        return paramErr;
    *inAlias = nullptr;
    if (!Valid(target))
        return fnfErr;
    auto* record = new AliasRecord();
    record->absolutePath = target->path;
    record->device = target->device;
    record->inode = target->inode;
    // An unusable from-file is not an error: the record is made without a relative path.
    if (fromFile != nullptr && Valid(fromFile)) {
        record->basePath = FolderOf(fromFile);
        record->relativePath = RelativePath(record->basePath, target->path);
    }
    *inAlias = new AliasPtr(record);
    return noErr;
}

} // namespace

OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias)
{
    return NewAlias(fromFile, target, inAlias);
}

OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias)
{
    return NewAlias(nullptr, target, inAlias);
}

OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged)
{
    if (alias == nullptr || *alias == nullptr || target == nullptr)
        return paramErr;
    AliasRecord& record = **alias;
    if (wasChanged != nullptr)
        *wasChanged = false;
    std::string base = record.basePath;
    // The caller's from-file takes precedence over the recorded folder, so a file that moved
    // together with its target still leads to it.
    if (fromFile != nullptr && Valid(fromFile))
        base = FolderOf(fromFile);
    const std::string relative = record.relativePath.empty() || base.empty()
                                     ? std::string()
                                     : base + "/" + record.relativePath;
    // "/a/f" gives "/a"; "/f" gives an empty string, which is replaced by "/" in the search below.
    const std::string absoluteFolder =
        record.absolutePath.substr(0, record.absolutePath.find_last_of('/'));

    FSRef found{};
    bool ok = false;
    // The usual case: nothing moved, so the record stays untouched and wasChanged stays false.
    if (RefAt(record.absolutePath, found) && Same(record, found)) {
        *target = found;
        return noErr;
    }
    // The order matters: the first two tests demand the recorded identity, the last two take any
    // item at the path. These catch a file replaced under its old name, which has a new inode; the
    // record then adopts that inode.
    ok = (RefAt(relative, found) && Same(record, found)) ||
         FindByInode(record, absoluteFolder.empty() ? "/" : absoluteFolder, found) ||
         RefAt(record.absolutePath, found) || RefAt(relative, found);
    if (!ok)
        return fnfErr;
    *target = found;
    record.absolutePath = found.path;
    record.device = found.device;
    record.inode = found.inode;
    // Only a record that already had a relative path gets a new one.
    if (!base.empty() && !record.relativePath.empty()) {
        record.basePath = base;
        record.relativePath = RelativePath(base, found.path);
    }
    if (wasChanged != nullptr)
        *wasChanged = true;
    return noErr;
}

void FSDisposeAlias(AliasHandle alias)
{
    if (alias == nullptr)
        return;
    // The record goes first, because it is reached through the handle.
    delete *alias;
    delete alias;
}
