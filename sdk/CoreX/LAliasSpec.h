// An alias record that resolves to an LFSSpec.
#pragma once

#include "CoreX/LAliasRef.h"
#include "CoreX/LFSSpec.h"

class LAliasSpec : public LAliasBase {
public:
    LAliasSpec();
    // Borrows the handle (whoever made it disposes it).
    explicit LAliasSpec(AliasHandle alias);
    explicit LAliasSpec(const LAliasBase& shared);
    // The stored alias resource; there are no resource files here, so this fails (logged).
    explicit LAliasSpec(short resID);
    // A new record of `target`, owned by this object.
    explicit LAliasSpec(const FSSpec* target);
    ~LAliasSpec() override = default;

    void EmptySpec();
    bool Construct(AliasHandle alias);
    bool Construct(short resID);
    bool Construct(const FSSpec* target, const FSSpec* fromFile);

    bool IsResolved() const override;
    // paramErr without a handle.
    OSErr ResolveWasChanged(Boolean& wasChanged) override;
    bool GetFileSpec(FSSpec& out) override;
    bool GetFileRef(FSRef& out) override;

    LFSSpec mSpec;
};
