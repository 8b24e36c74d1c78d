// The Tessamo program: the movie toolbox and the toolkit brought up, then the application run
// over its main interface until quit.
#include "app/TSWindowGrabber.h"
#include "app/TessamoMainInterface.h"

#include "AppKit/NSApplication.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/CocoaX_Init.h"
#include "CocoaX/NSUIVideoFrameWindow.h"
#include "QuickTime/Movies.h"

const char* g_CoreMachDebug_LogFileName = "Tessamo.log";
const char* g_CoreMachDebug_LogPrefix = "Tessamo";
// Exported: the component registry and the camera plug-ins read the host's identity by name.
extern "C" {
__attribute__((visibility("default"))) const char* g_CFBundleMainIdentifier = "com.corvane.Tessamo";
}

int main(int argc, char** argv)
{
    const OSErr entered = EnterMovies();
    CocoaXVerifyText(entered == noErr, " code : EnterMovies()");
    CocoaXVerifyText(CocoaX_Init(), " code : CocoaX_Init()");

    int result = NSApplicationMain(argc, argv, []() -> std::unique_ptr<QObject> {
        std::unique_ptr<TessamoMainInterface> ui = TessamoMainInterface_Build();
        TSWindowGrabber::startFromEnvironment(ui->cameraView, ui->cameraWindow, ui.get());
        return ui;
    });
    ExitMovies();
    if (result == 0)
        result = TSWindowGrabber::lastExitCode();
    return result;
}
