/*
 * Opens, creates, reads, writes and deletes named forks of a file through the File Manager. The
 * open overloads turn an FSSpec or LFSRef into an FSRef and end in one Open call, which keeps the
 * fork's reference number in mRef; Create makes the fork first and then goes the same way.
 * Reading, writing and positioning work on that number, so a fork must be opened before them,
 * while the static delete calls use no open state.
 */
#include "CoreX/LFileFork.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/LFSRef.h"
#include "CoreX/LHFSUnicodeName.h"

bool LFileFork::Open(const FSRef* ref, const HFSUniStr255* forkName, SInt8 permission)
{
    if (!CoreVerifyNil(ref) || !CoreVerifyNil(forkName))
        return false;
    // Releases the fork this object already holds, since its number would be lost once mRef is
    // overwritten. Null arguments return before this step and so leave that earlier fork open.
    Close();
    FSIORefNum number = -1;
    const OSErr err = FSOpenFork(ref, forkName->length, forkName->unicode, permission, &number);
    bool fOk = false;
    CoreVerify(fOk = (err == noErr));
    mRef = fOk ? number : -1;
    return fOk;
}

bool LFileFork::OpenRead(const FSRef* ref, const HFSUniStr255* forkName)
{
    return Open(ref, forkName, fsRdPerm);
}

bool LFileFork::OpenWrite(const FSRef* ref, const HFSUniStr255* forkName)
{
    return Open(ref, forkName, fsRdWrPerm);
}

bool LFileFork::OpenData(const FSRef* ref, SInt8 permission)
{
    return Open(ref, &LHFSUnicodeName::sDataFork(), permission);
}

bool LFileFork::OpenData(const LFSRef& file, SInt8 permission)
{
    FSRef ref{};
    if (!CoreVerify(file.GetNormalizedRef(ref)))
        return false;
    return OpenData(&ref, permission);
}

bool LFileFork::OpenData(const FSSpec* spec, SInt8 permission)
{
    FSRef ref{};
    // The null test comes first, so FSpMakeFSRef runs only with a real spec.
    if (!CoreVerifyNil(spec) || CoreVerifyOSErr(FSpMakeFSRef(spec, &ref)) != noErr)
        return false;
    return OpenData(&ref, permission);
}

bool LFileFork::Create(const FSRef* ref, const HFSUniStr255* forkName)
{
    if (!CoreVerifyNil(ref) || !CoreVerifyNil(forkName))
        return false;
    const OSErr err = FSCreateFork(ref, forkName->length, forkName->unicode);
    // A fork that is already there counts as success and goes on to the open below; other errors
    // are logged and stop here.
    if (err != noErr && err != errFSForkExists) {
        CoreVerifyOSErr(err);
        return false;
    }
    return OpenWrite(ref, forkName);
}

bool LFileFork::CreateData(const FSRef* ref)
{
    return Create(ref, &LHFSUnicodeName::sDataFork());
}

bool LFileFork::CreateData(const LFSRef& file)
{
    FSRef ref{};
    if (!CoreVerify(file.GetNormalizedRef(ref)))
        return false;
    return CreateData(&ref);
}

bool LFileFork::CreateData(const FSSpec* spec)
{
    FSRef ref{};
    if (!CoreVerifyNil(spec) || CoreVerifyOSErr(FSpMakeFSRef(spec, &ref)) != noErr)
        return false;
    return CreateData(&ref);
}

bool LFileFork::Read(void* buffer, ByteCount count, UInt16 positionMode, SInt64 offset,
                     ByteCount* actual) const
{
    if (!CoreVerify(IsOpen()))
        return false;
    const OSErr err = FSReadFork(mRef, positionMode, offset, count, buffer, actual);
    // The end of the fork is an expected result: asking for 100 bytes with 40 left gives true, so
    // callers need `actual` to see a short read.
    return err == noErr || err == eofErr;
}

bool LFileFork::Write(const void* buffer, ByteCount count, UInt16 positionMode, SInt64 offset,
                      ByteCount* actual) const
{
    if (!CoreVerify(IsOpen()))
        return false;
    return CoreVerifyOSErr(FSWriteFork(mRef, positionMode, offset, count, buffer, actual)) == noErr;
}

bool LFileFork::SetPosition(SInt64 offset, UInt16 positionMode) const
{
    if (!CoreVerify(IsOpen()))
        return false;
    return CoreVerifyOSErr(FSSetForkPosition(mRef, positionMode, offset)) == noErr;
}

bool LFileFork::GetPosition(SInt64& position) const
{
    if (!CoreVerify(IsOpen()))
        return false;
    return CoreVerifyOSErr(FSGetForkPosition(mRef, &position)) == noErr;
}

bool LFileFork::Close()
{
    if (!IsOpen())
        return true;
    const OSErr err = CoreVerifyOSErr(FSCloseFork(mRef));
    // Cleared even when FSCloseFork fails, so the destructor or a later Close does not close the
    // same number twice.
    mRef = -1;
    return err == noErr;
}

bool LFileFork::DeleteForkName(const FSRef& ref, const HFSUniStr255& forkName)
{
    return CoreVerifyOSErr(FSDeleteFork(&ref, forkName.length, forkName.unicode)) == noErr;
}

bool LFileFork::DeleteDataFork(const FSRef& ref)
{
    return DeleteForkName(ref, LHFSUnicodeName::sDataFork());
}

bool LFileFork::DeleteResourceFork(const FSRef& ref)
{
    return DeleteForkName(ref, LHFSUnicodeName::sResourceFork());
}
