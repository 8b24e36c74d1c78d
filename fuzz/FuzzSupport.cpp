// The globals every program linking the debug log defines; fuzz targets log to a scratch name.
const char* g_CoreMachDebug_LogFileName = "TessamoFuzz.log";
const char* g_CoreMachDebug_LogPrefix = "TessamoFuzz";
