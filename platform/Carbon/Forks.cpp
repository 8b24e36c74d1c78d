/*
 * Reads, writes and positions the single data fork of a file through small reference numbers.
 * FSOpenFork checks the FSRef and the fork name, opens a descriptor and stores it with a mark in
 * sForks; the other calls that take an FSIORefNum look the number up there, and FSCloseFork closes
 * the descriptor and drops the entry. Position turns a mode and offset into an absolute offset for
 * reads, writes and seeks. sForkMutex is held through each lookup and its I/O, so another thread
 * cannot close the descriptor midway. FSCreateFork and FSDeleteFork work from the FSRef and never
 * touch the table.
 */
#include "Carbon/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenFork {
    // Owned by the entry; FSCloseFork closes it.
    int fd;
    bool writable;
    // Byte offset from the start, never negative. It is kept here because pread and pwrite leave
    // the descriptor's own offset alone.
    SInt64 mark;
};

// Open forks by reference number. The numbers are small positive values, reused after close.
std::mutex sForkMutex;
std::map<FSIORefNum, OpenFork> sForks;

// Only the length decides, so a null name with length 0 names the data fork.
bool IsDataFork(UniCharCount length, const UniChar*)
{
    return length == 0;
}

bool IsResourceFork(UniCharCount length, const UniChar* name)
{
    HFSUniStr255 resource{};
    (void)FSGetResourceForkName(&resource);
    // Checking the length first keeps the loop inside resource.unicode.
    if (name == nullptr || length != resource.length)
        return false;
    for (UniCharCount i = 0; i < length; ++i)
        if (name[i] != resource.unicode[i])
            return false;
    return true;
}

OSErr ForkNameCheck(UniCharCount length, const UniChar* name)
{
    if (IsDataFork(length, name))
        return noErr;
    return IsResourceFork(length, name) ? OSErr{errFSForkNotFound} : OSErr{errFSBadForkName};
}

// The live path of the reference; fnfErr when it no longer leads to the same item.
OSErr FilePath(const FSRef* ref, struct stat* st)
{
    // The device and inode comparison catches another item that has since taken the path.
    if (ref == nullptr || ref->path[0] == '\0' || ::stat(ref->path, st) != 0 ||
        st->st_dev != ref->device || st->st_ino != ref->inode)
        return fnfErr;
    return S_ISDIR(st->st_mode) ? OSErr{notAFileErr} : OSErr{noErr};
}

// The absolute offset a position mode and offset name; posErr before the start.
OSErr Position(const OpenFork& fork, UInt16 mode, SInt64 offset, SInt64& out)
{
    struct stat st {};
    switch (mode & 3) {
    case fsAtMark:
        out = fork.mark;
        break;
    case fsFromStart:
        out = offset;
        break;
    case fsFromLEOF:
        if (::fstat(fork.fd, &st) != 0)
            return ioErr;
        // Size 100 and offset -10 give 90. The size is read afresh, so growth through other
        // descriptors counts.
        out = static_cast<SInt64>(st.st_size) + offset;
        break;
    default:
        // Only fsFromMark is left of the two-bit values. A mark of 5 with offset -8 gives -3,
        // which ends as posErr.
        out = fork.mark + offset;
        break;
    }
    return out < 0 ? OSErr{posErr} : OSErr{noErr};
}

} // namespace

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum)
{
    if (forkRefNum == nullptr)
        return paramErr;
    *forkRefNum = 0;
    struct stat st {};
    OSErr err = FilePath(ref, &st);
    if (err != noErr)
        return err;
    err = ForkNameCheck(forkNameLength, forkName);
    if (err != noErr)
        return err;
    const bool writable = permissions == fsWrPerm || permissions == fsRdWrPerm;
    // fsWrPerm opens for reading too, so FSReadFork needs no permission check of its own.
    const int fd = ::open(ref->path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? OSErr{permErr} : OSErr{ioErr};
    std::lock_guard<std::mutex> lock(sForkMutex);
    // Takes the lowest free number from 1 to 32766. Zero is never handed out, which leaves it to
    // mark a failed open.
    for (FSIORefNum n = 1; n < INT16_MAX; ++n) {
        if (sForks.count(n) == 0) {
            sForks[n] = OpenFork{fd, writable, 0};
            *forkRefNum = n;
            return noErr;
        }
    }
    ::close(fd);
    return fnOpnErr;
}

OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName)
{
    struct stat st {};
    const OSErr err = FilePath(ref, &st);
    if (err != noErr)
        return err;
    if (IsDataFork(forkNameLength, forkName))
        return errFSForkExists;
    return IsResourceFork(forkNameLength, forkName) ? OSErr{errFSOperationNotSupported}
                                                    : OSErr{errFSBadForkName};
}

OSErr FSDeleteFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName)
{
    struct stat st {};
    OSErr err = FilePath(ref, &st);
    if (err != noErr)
        return err;
    err = ForkNameCheck(forkNameLength, forkName);
    if (err != noErr)
        return err;
    // The name check has let only the data fork through, so the whole file is emptied. Open forks
    // keep their marks.
    return ::truncate(ref->path, 0) == 0 ? OSErr{noErr} : OSErr{permErr};
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    if (buffer == nullptr && requestCount != 0)
        return paramErr;
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    SInt64 at = 0;
    const OSErr err = Position(it->second, positionMode, positionOffset, at);
    if (err != noErr)
        return err;
    ByteCount done = 0;
    while (done < requestCount) {
        const ssize_t n = ::pread(it->second.fd, static_cast<char*>(buffer) + done,
                                  requestCount - done, static_cast<off_t>(at) + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ioErr;
        // The fork has ended. Asking for 10 bytes at 95 of 100 gives 5 in actualCount, moves the
        // mark to 100 and returns eofErr.
        if (n == 0)
            break;
        done += static_cast<ByteCount>(n);
    }
    it->second.mark = at + done;
    if (actualCount != nullptr)
        *actualCount = done;
    return done < requestCount ? OSErr{eofErr} : OSErr{noErr};
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    if (buffer == nullptr && requestCount != 0)
        return paramErr;
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    if (!it->second.writable)
        return wrPermErr;
    SInt64 at = 0;
    const OSErr err = Position(it->second, positionMode, positionOffset, at);
    if (err != noErr)
        return err;
    ByteCount done = 0;
    while (done < requestCount) {
        const ssize_t n = ::pwrite(it->second.fd, static_cast<const char*>(buffer) + done,
                                   requestCount - done, static_cast<off_t>(at) + done);
        if (n < 0 && errno == EINTR)
            continue;
        // Unlike a read error, a failed write falls through, so the mark and actualCount cover the
        // bytes already written before ioErr is returned.
        if (n <= 0)
            break;
        done += static_cast<ByteCount>(n);
    }
    it->second.mark = at + done;
    if (actualCount != nullptr)
        *actualCount = done;
    return done < requestCount ? OSErr{ioErr} : OSErr{noErr};
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    SInt64 at = 0;
    const OSErr err = Position(it->second, positionMode, positionOffset, at);
    // A refused position leaves the old mark. There is no check against the fork's end, so the
    // mark may lie past it.
    if (err == noErr)
        it->second.mark = at;
    return err;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    if (position == nullptr)
        return paramErr;
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    *position = it->second.mark;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    if (forkSize == nullptr)
        return paramErr;
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    struct stat st {};
    if (::fstat(it->second.fd, &st) != 0)
        return ioErr;
    *forkSize = static_cast<SInt64>(st.st_size);
    return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    std::lock_guard<std::mutex> lock(sForkMutex);
    const auto it = sForks.find(forkRefNum);
    if (it == sForks.end())
        return rfNumErr;
    const int result = ::close(it->second.fd);
    // The entry goes even when close reports an error, since Linux has released the descriptor by
    // then and its number may soon be reused. The reference number is free for the next
    // FSOpenFork.
    sForks.erase(it);
    return result == 0 ? OSErr{noErr} : OSErr{ioErr};
}
