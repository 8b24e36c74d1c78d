// The re-entry guard of controls that write a value into another control and run its action:
// for its lifetime the depth reads 1, and on the way out it goes back to what it was, so that
// a reset of the depth inside the action (a detach) can never leave it stuck away from 0.
#pragma once

class NSUIRecursionGuard {
public:
    explicit NSUIRecursionGuard(int& depth) : mDepth(depth), mPrevious(depth) { mDepth = 1; }
    NSUIRecursionGuard(const NSUIRecursionGuard&) = delete;
    NSUIRecursionGuard& operator=(const NSUIRecursionGuard&) = delete;
    ~NSUIRecursionGuard() { mDepth = mPrevious; }

private:
    int& mDepth;
    int mPrevious;
};
