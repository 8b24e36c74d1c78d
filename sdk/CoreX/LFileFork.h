// An open fork of a file. Closed forks refuse every operation (logged); destruction closes.
#pragma once

#include "Carbon/Files.h"
#include "Carbon/FSSpec.h"

class LFSRef;

class LFileFork {
public:
    LFileFork() = default;
    LFileFork(const LFileFork&) = delete;
    LFileFork& operator=(const LFileFork&) = delete;
    ~LFileFork() { Close(); }

    bool IsOpen() const { return mRef != -1; }
    bool Open(const FSRef* ref, const HFSUniStr255* forkName, SInt8 permission);
    bool OpenRead(const FSRef* ref, const HFSUniStr255* forkName);
    bool OpenWrite(const FSRef* ref, const HFSUniStr255* forkName);
    bool OpenData(const FSRef* ref, SInt8 permission);
    bool OpenData(const LFSRef& ref, SInt8 permission);
    // The data fork of the file the FSSpec names (FSpMakeFSRef); failures logged.
    bool OpenData(const FSSpec* spec, SInt8 permission);
    // Creates the named fork (an existing one is fine) and opens it read-write; a fork that
    // cannot be made fails.
    bool Create(const FSRef* ref, const HFSUniStr255* forkName);
    bool CreateData(const FSRef* ref);
    bool CreateData(const LFSRef& ref);
    bool CreateData(const FSSpec* spec);

    // True on noErr and also at the end of the fork (eofErr), with `actual` the bytes read.
    bool Read(void* buffer, ByteCount count, UInt16 positionMode, SInt64 offset,
              ByteCount* actual) const;
    bool Write(const void* buffer, ByteCount count, UInt16 positionMode, SInt64 offset,
               ByteCount* actual) const;
    bool SetPosition(SInt64 offset, UInt16 positionMode) const;
    bool GetPosition(SInt64& position) const;
    // True when already closed or closed without error.
    bool Close();

    static bool DeleteForkName(const FSRef& ref, const HFSUniStr255& forkName);
    static bool DeleteDataFork(const FSRef& ref);
    static bool DeleteResourceFork(const FSRef& ref);

private:
    FSIORefNum mRef = -1;
};
