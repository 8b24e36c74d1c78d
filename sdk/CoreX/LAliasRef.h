// Alias records kept together with the target they resolve to.
#pragma once

#include "Carbon/Aliases.h"
#include "Carbon/Files.h"
#include "Carbon/FSSpec.h"
#include "CoreX/TCFString.h"

#include <string>

// An alias record handle. A handle passed in is borrowed: whoever made it disposes it. A
// handle this record made itself (from an FSRef) is owned and disposed with the record, unless
// DetachHandle hands it to the caller.
class LAliasBase {
public:
    LAliasBase() = default;
    explicit LAliasBase(AliasHandle alias);
    explicit LAliasBase(short resID);
    LAliasBase(const LAliasBase&) = delete;
    LAliasBase& operator=(const LAliasBase&) = delete;
    virtual ~LAliasBase();

    bool Construct(AliasHandle alias);
    // The stored 'alis' resource; there are no resource files here, so this fails (logged).
    bool Construct(short resID);

    virtual bool IsResolved() const { return false; }
    virtual OSErr ResolveWasChanged(Boolean& wasChanged) = 0;
    virtual bool GetFileRef(FSRef& out) = 0;
    virtual bool GetFileSpec(FSSpec& out) = 0;

    OSErr Resolve();
    bool AddResource(short resID, ConstStringPtr name);
    bool SetResInfo(short resID, ConstStringPtr name);
    bool RemoveResource();
    bool DetachResource();
    static bool RemoveResource(short resID);

    bool GetUnixPath(std::string& path);
    bool GetUnixPath(TCFString& path);

    AliasHandle Handle() const { return mhAlias; }
    // Gives up ownership of a handle this record made; the caller disposes it.
    AliasHandle DetachHandle();

protected:
    void SetHandle(AliasHandle alias, bool owned);

    AliasHandle mhAlias = nullptr;
    bool mOwnsAlias = false;
};

class LAliasRef : public LAliasBase {
public:
    LAliasRef() = default;
    explicit LAliasRef(AliasHandle alias);
    // Shares the other record's handle (borrowed, never disposed by this one).
    explicit LAliasRef(const LAliasBase& shared);
    LAliasRef(const LAliasRef& shared) : LAliasRef(static_cast<const LAliasBase&>(shared)) {}
    explicit LAliasRef(const FSRef& target);

    void EmptyRef();
    bool Construct(AliasHandle alias);
    bool Construct(short resID);
    // A new record of `target` (relative to `fromFile` when given), owned by this object.
    bool Construct(const FSRef& target, const FSRef* fromFile);

    bool IsResolved() const override;
    // paramErr without a handle.
    OSErr ResolveWasChanged(Boolean& wasChanged) override;
    // Resolves first when the remembered target is no longer valid.
    bool GetFileRef(FSRef& out) override;
    // GetFileRef, then that file's FSSpec; failures logged.
    bool GetFileSpec(FSSpec& out) override;

private:
    FSRef mRef{};
};
