/*
 * Keeps a count of open EnterMovies calls; an unmatched ExitMovies leaves it at 0.
 */
#include "QuickTime/Movies.h"

namespace {
int sEntered = 0;
} // namespace

OSErr EnterMovies()
{
    ++sEntered;
    return noErr;
}

void ExitMovies()
{
    if (sEntered > 0)
        --sEntered;
}

int MoviesEnteredCount()
{
    return sEntered;
}
