// The toolkit's start-up call.
#pragma once

// Called once by main before the application runs: links the toolkit's modules in and checks,
// logging only, that the view and window classes interface files name exist. Always true.
bool CocoaX_Init();
