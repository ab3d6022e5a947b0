// console-event.exe EVENT IMAGE: delivers a console event (c, break or close) to the
// running processes named IMAGE (agent.exe), the way Windows does when Ctrl+C or
// Ctrl+Break is pressed or the console window is closed: a thread started in the
// process at kernelbase's CtrlRoutine, which calls the process's console handlers.
// Used by the Windows end-to-end run under Wine, where no console window can be
// closed. Exits 0 when the event reached at least one process.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace {

int event_named(const char* name) {
  if (std::strcmp(name, "c") == 0) return CTRL_C_EVENT;
  if (std::strcmp(name, "break") == 0) return CTRL_BREAK_EVENT;
  if (std::strcmp(name, "close") == 0) return CTRL_CLOSE_EVENT;
  return -1;
}

bool deliver(DWORD pid, LPTHREAD_START_ROUTINE ctrl_routine, int event) {
  const HANDLE process = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_WRITE | PROCESS_VM_READ,
                                       FALSE, pid);
  if (process == nullptr) return false;
  const HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, ctrl_routine,
                                             reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  ::CloseHandle(process);
  if (thread == nullptr) return false;
  ::CloseHandle(thread);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int event = argc == 3 ? event_named(argv[1]) : -1;
  if (event < 0) {
    std::fprintf(stderr, "usage: console-event c|break|close IMAGE\n");
    return 2;
  }
  // kernelbase is mapped at the same address in every process of a session.
  const HMODULE kernelbase = ::GetModuleHandleW(L"kernelbase.dll");
  const auto ctrl_routine = kernelbase == nullptr ? nullptr
                                                  : reinterpret_cast<LPTHREAD_START_ROUTINE>(
                                                        reinterpret_cast<void*>(::GetProcAddress(kernelbase, "CtrlRoutine")));
  if (ctrl_routine == nullptr) {
    std::fprintf(stderr, "console-event: kernelbase has no CtrlRoutine\n");
    return 1;
  }
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int reached = 0;
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
    if (::lstrcmpiA(entry.szExeFile, argv[2]) == 0 && deliver(entry.th32ProcessID, ctrl_routine, event)) ++reached;
  }
  ::CloseHandle(snapshot);
  if (reached == 0) {
    std::fprintf(stderr, "console-event: no process named %s took the event\n", argv[2]);
    return 1;
  }
  return 0;
}
