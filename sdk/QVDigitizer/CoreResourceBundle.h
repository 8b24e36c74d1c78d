// A component the application carries among its resources, which it links into a QuickTime
// component folder, removes from it again, and loads from the folders by name.
//
// Installing makes a symbolic link in a component folder that points at the application's copy;
// removing deletes only such a link of ours (one that points at the copy, or dangles and names a
// copy of the application that has moved), never a user's own file of that name. Main thread
// only; every failure is logged through the verify reports and answered as false.
#pragma once

#include "CoreX/CoreCFBundleDLL.h"

#include <initializer_list>
#include <string>

// Where a carried component is found, installed and loaded: the application's resources and the
// three QuickTime component folders. The platform's places are the main bundle's resources and
// the Folder Manager's component folders; tests give temporary folders.
class CoreComponentPlaces {
public:
    virtual ~CoreComponentPlaces() = default;
    // A new URL (the caller releases it) of the resource `name`.`type`; null when missing.
    virtual CFURLRef CopyResourceURL(CFStringRef name, CFStringRef type) const;
    // A new URL (the caller releases it) of `name` in a component folder; null when the folder
    // does not exist or the location is not a component folder.
    virtual CFURLRef CopyURLOfNameInLocation(CFStringRef name, CFBaseDLL::Location location) const;
    // Makes the user's component folder when it is missing; false (logged) when it cannot be.
    virtual bool MakeUserComponentsFolder() const;

    static const CoreComponentPlaces& Platform();
};

class CoreResourceBundle : public T_CFBaseDLL<I_CFBundleDLL> {
public:
    // Stores the names (not copied: both must outlive the object); loads nothing. The file is
    // `fileName` in a component folder and the resource `resourceBaseName`.component.
    CoreResourceBundle(CFStringRef fileName, const char* resourceBaseName,
                       const CoreComponentPlaces& places = CoreComponentPlaces::Platform());
    // The base unloads the executable and releases the bundle.
    virtual ~CoreResourceBundle() = default;
    CoreResourceBundle(const CoreResourceBundle&) = delete;
    CoreResourceBundle& operator=(const CoreResourceBundle&) = delete;

    virtual bool AlreadyInstalledSomewhere() const { return false; }

    // `install` 1: links the resource into the location's folder, unless the component is
    // already installed somewhere (then true at once). A dangling link of ours in the way is
    // replaced; any other file in the way is left and false answered.
    // `install` 0: unloads the executable, then deletes the link of ours at the location; true
    // when one was deleted. Anything else of that name is kept.
    bool InstallLocation(int install, CFBaseDLL::Location location);

    // Loads the executable from the first of the locations holding the file, unless it is
    // loaded; true when loaded afterwards. Locations without the file are passed over quietly;
    // a file that fails to load is logged with its path.
    bool LoadFromLocations(std::initializer_list<CFBaseDLL::Location> locations);

    // A new URL of the named resource of type `extension` (the caller releases it); null,
    // logged, when there is none.
    CFURLRef BUNDLE_resource_url(const char* name, CFStringRef extension) const;

    CFStringRef FileName() const { return mFileName; }

protected:
    const CoreComponentPlaces& Places() const { return mPlaces; }
    // The POSIX path of the file in a location; "" when the folder does not exist.
    std::string PathInLocation(CFBaseDLL::Location location) const;

private:
    CFStringRef mFileName;
    const char* mResourceBaseName;
    const CoreComponentPlaces& mPlaces;
};

// The broadcast camera component, Tessamo320.
class SharedCameraBundle : public CoreResourceBundle {
public:
    enum : int { UnInstall = 0, Install = 1 };

    static const CFStringRef kCameraComponentFileName;  // "Tessamo320.component"
    static const char* const kCameraComponentBaseName;  // "Tessamo320"
    static const CFStringRef kCameraComponentFunction0; // "__public_fn0": lends a buffer
    static const CFStringRef kCameraComponentFunction1; // "__public_fn1": publishes it
    static const CFStringRef kCameraComponentFunction;  // "__public_fn_": connections
    static const CFStringRef kCameraComponentFunction2; // "__public_fn2": never called

    explicit SharedCameraBundle(const CoreComponentPlaces& places = CoreComponentPlaces::Platform())
        : CoreResourceBundle(kCameraComponentFileName, kCameraComponentBaseName, places)
    {
    }

    // The one instance of the application, over the platform's places; destroyed at exit,
    // which unloads the component.
    static SharedCameraBundle& sComponent();

    // Makes the user's component folder when missing, then answers whether the file is readable
    // in the user's or the system's component folder (the local folder is not looked at).
    bool AlreadyInstalledSomewhere() const override;
};
