// A small loadable module for the bundle tests: exported functions called by name.
extern "C" {

__attribute__((visibility("default"))) int BundleProbeAdd(int a, int b)
{
    return a + b;
}

__attribute__((visibility("default"))) const char* BundleProbeName()
{
    return "BundleProbe";
}

static int sCalls = 0;

__attribute__((visibility("default"))) void BundleProbeCount()
{
    ++sCalls;
}

__attribute__((visibility("default"))) int BundleProbeCalls()
{
    return sCalls;
}
}
