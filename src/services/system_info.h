#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the program runs on and which processes run beside it (module
// GlobalMethods). Every answer is read from the system at the call; only
// IsOSok is kept. Main thread only.
namespace GlobalMethods {

// Set once by start-up stage 1 from IsTigerOS() || IsLeopardPlusOS(); the
// unified toolbar look, drag images and selectable toolbar items act only
// while it is on.
inline bool IsOSok = false;

// The system facts the old system's Gestalt call gave, by selector: "sysv"
// (system version as hex digits 10, minor, patch), "qtim" (QuickTime
// version), "pclk" (processor clock in hertz), "cpuf" (processor family).
// No value means the call failed. On Linux "sysv" is the fixed capability
// value kLinuxCapabilityVersion, "qtim" fails (there is no QuickTime),
// "pclk" comes from /sys or /proc/cpuinfo as a 64-bit count and "cpuf" is
// kLinuxProcessorFamily.
using GestaltSource = std::function<std::optional<std::int64_t>(const QString& selector)>;
std::optional<std::int64_t> Gestalt(const QString& selector);
// Replaces the source for tests; an empty function puts back the system's.
void setGestaltSource(GestaltSource source);

// Linux has none of the old system's versions. The program behaves as on the
// newest system it knows (10.7): sheets, the unified look, current scaling.
inline constexpr std::int64_t kLinuxCapabilityVersion = 0x1070;
// Any processor this runs on passes the family test of CPUspeedOK.
inline constexpr std::int64_t kLinuxProcessorFamily = 0x110;

// Version tests of "sysv"; all false when it fails.
bool IsTigerOS(); // 0x1040 <= v < 0x1050
bool IsLeopardPlusOS(); // v >= 0x1050
bool IsSnowLeopardPlusOS(); // v >= 0x1060
bool IsLionOS(); // 0x1070 <= v < 0x1080
bool IsLionPlusOS(); // v >= 0x1070

// The real system for the error report, never a made-up version: the
// distribution's name and release and the kernel release, e.g.
// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
QString GetOSversion();
// The QuickTime version, each hex digit followed by "." (0x760 gives
// "7.6.0."), or "unknown" when "qtim" fails, as it always does on Linux.
// "unknown" never orders before "6.0", so the start-up check passes.
QString QTversion();
// The processor clock as "2.400 GHz" (whole megahertz / 1000, three
// decimals); "0.000 GHz" when it cannot be read.
QString GetCPUfreq();
// True when the family value is at least 0x110 and the clock at least
// 1.4 GHz. The clock is a 64-bit count of hertz, so 5 GHz is not mistaken for
// 0.7 GHz. Failures go to the error handler and give false.
bool CPUspeedOK();
// A description of the computer for the error report: kernel, machine,
// processor count and model, memory. Read without a shell, and without the
// host or user name, since the text leaves the machine in the report.
QString GetComputerInfo();

// Where /proc and /sys are read from; tests point them at a fake tree. Empty
// texts put back "/proc" and "/sys".
void setSystemRoots(const QString& procRoot, const QString& sysRoot);

// ---- Processes. A process is named by its id; 0 stands for no process.
struct ProcessSerialNumber {
    std::int64_t pid = 0;
};
// The program's own process.
ProcessSerialNumber GetCurrentProcess();
// Advances psn in place to the next running process in id order (0 after the
// last one) and returns it.
ProcessSerialNumber& GetNextProcess(ProcessSerialNumber& psn);
// The process's name ("" for nil, no process or a process that has ended):
// its command name, completed from its command line where the kernel cut it
// to 15 characters.
QString GetProcessName(const ProcessSerialNumber* psn);
// True when a process of that name runs, ignoring case.
bool IsProcessRunning(const QString& name);

} // namespace GlobalMethods
