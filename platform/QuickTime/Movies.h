// The movie toolbox's start and end calls, which a program makes once around its whole run.
//
// Nothing here needs bringing up on Linux: the decoders are FFmpeg's, which keep no global
// state that must be made first, and the cameras are opened on demand. EnterMovies therefore
// only records that the toolbox is entered (so a call before it can be told from one after) and
// answers noErr; ExitMovies undoes one EnterMovies. Main thread only.
#pragma once

#include "CoreFoundation/MacTypes.h"

OSErr EnterMovies();
void ExitMovies();
// How many EnterMovies calls have not yet been matched by ExitMovies.
int MoviesEnteredCount();
