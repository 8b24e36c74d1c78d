// The main of every benchmark program. Benchmarks report their figures as ratios to a memcpy of
// the same frame measured in the same run (see BenchSupport.h).
#include <benchmark/benchmark.h>

const char* g_CoreMachDebug_LogFileName = "TessamoBench.log";
const char* g_CoreMachDebug_LogPrefix = "TessamoBench";

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
