// The Windows side of scripts/run: prepares the demo system, takes the snapshots before and
// after a run of the tool and reports the difference, and, without a person at the screen,
// drives the tool: every dialog and message box it shows is saved as a picture and answered as
// a user accepting the defaults would.
//
//   demo_helper.exe install <folder> <uninstall.exe> <help file>
//   demo_helper.exe other-owners
//   demo_helper.exe snapshot <file> <installation folder>
//   demo_helper.exe report <before> <after> <report file>
//   demo_helper.exe work-table <before> <after> <table file>   (the yardsticks' table, work_table.h)
//   demo_helper.exe drive <pictures folder> <seconds> <program> [arguments...]
//   demo_helper.exe first-window <program> [arguments...]
#include <windows.h>

#include <ole2.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "wine/cycle/demo_system.h"
#include "wine/cycle/system_snapshot.h"
#include "wine/cycle/work_table.h"
#include "wine/process_driver.h"

namespace {
bool WriteUtf8(const std::wstring& path, const std::wstring& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  std::string bytes = Utf8(text);
  fwrite(bytes.data(), 1, bytes.size(), f);
  return fclose(f) == 0;
}

// What a person sees of the window: the screen under its rectangle, as a 24-bit BMP.
bool SavePicture(HWND window, const std::wstring& file) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
  std::vector<BYTE> pixels(size_t(stride) * size_t(height));
  bool ok = GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!ok) return false;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + DWORD(pixels.size());
  FILE* f = _wfopen(file.c_str(), L"wb");
  if (!f) return false;
  fwrite(&header, sizeof header, 1, f);
  fwrite(&info, sizeof info, 1, f);
  fwrite(pixels.data(), 1, pixels.size(), f);
  return fclose(f) == 0;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// A name for a file made of a window's caption.
std::wstring FileNamePart(const std::wstring& caption) {
  std::wstring out;
  for (wchar_t c : caption) {
    bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
    if (plain)
      out += c;
    else if (!out.empty() && out.back() != L'-')
      out += L'-';
  }
  while (!out.empty() && out.back() == L'-') out.pop_back();
  return out.empty() ? L"window" : out;
}

std::wstring ButtonText(HWND dialog, int id) {
  std::wstring text;
  for (wchar_t c : WindowText(GetDlgItem(dialog, id)))
    if (c != L'&') text += c;
  return text;
}

struct ButtonSearch {
  int drawnDefault = 0;
  int first = 0;
};

BOOL CALLBACK VisitButton(HWND child, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  if (_wcsicmp(cls, L"Button") != 0 || !IsWindowVisible(child)) return TRUE;
  auto* search = reinterpret_cast<ButtonSearch*>(param);
  LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
  if (type == BS_DEFPUSHBUTTON && !search->drawnDefault) search->drawnDefault = GetDlgCtrlID(child);
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
    if (!search->first) search->first = GetDlgCtrlID(child);
  return TRUE;
}

// The button that Enter presses: the one the dialog names when it is shown, else the one drawn
// as the default, else the first push button (a message box keeps the buttons of its template
// hidden, the default one among them).
int DefaultButton(HWND dialog) {
  LRESULT named = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(named) == DC_HASDEFID && IsWindowVisible(GetDlgItem(dialog, LOWORD(named)))) return LOWORD(named);
  ButtonSearch search;
  EnumChildWindows(dialog, VisitButton, reinterpret_cast<LPARAM>(&search));
  if (search.drawnDefault) return search.drawnDefault;
  return search.first ? search.first : IDOK;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsAnswerable(HWND window) {
  if (!IsWindowVisible(window)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId()) return false;
  std::wstring cls = ClassName(window);
  if (cls == L"Shell_TrayWnd" || cls == L"Progman") return false;
  RECT r;
  return GetWindowRect(window, &r) && r.right > r.left && r.bottom > r.top;
}

// Saves a picture of the window and answers it: a dialog or message box with its default
// button (OK when it names none), any other window (the folder window opened after setup) by
// closing it.
void Answer(HWND window, int number, const std::wstring& pictures, FILE* log) {
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Sleep(800);  // the window paints itself in its own process
  std::wstring caption = WindowText(window);
  wchar_t prefix[8];
  swprintf(prefix, 8, L"%02d-", number);
  std::wstring file = pictures + L"\\" + prefix + FileNamePart(caption) + L".bmp";
  bool saved = SavePicture(window, file);
  std::wstring answer;
  if (ClassName(window) == L"#32770") {
    int id = DefaultButton(window);
    answer = L"pressed " + ButtonText(window, id);
    PressButton(window, id);
  } else {
    answer = L"closed";
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  // A message box is told by the start of its text.
  std::wstring text = MessageBoxText(window);
  text = text.substr(0, text.find_first_of(L"\r\n"));
  if (text.size() > 70) text = text.substr(0, 67) + L"...";
  if (!text.empty()) caption += L"\": \"" + text;
  std::wstring line = L"  " + std::wstring(prefix) + L" \"" + caption + L"\": " + answer +
                      (saved ? L"" : L" (no picture could be taken)");
  fprintf(log, "%s\n", Utf8(line).c_str());
  fflush(log);
}

int Drive(const std::wstring& pictures, DWORD seconds, const std::wstring& program, const std::wstring& arguments) {
  FILE* log = _wfopen((pictures + L"\\answers.txt").c_str(), L"wb");
  if (!log) return 2;
  std::set<HWND> seen;
  for (HWND w : TopLevelWindows()) seen.insert(w);
  // In its own folder, as the installer starts it; and as Windows' list of programs starts it:
  // the command interpreter it starts for its self-removal gets a hidden console of its own.
  std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
  StartedProcess tool = Start(program, arguments, folder.c_str(), DETACHED_PROCESS);
  if (!tool.process) {
    fprintf(log, "  the program could not be started\n");
    fclose(log);
    return 2;
  }
  DWORD toolId = tool.id, interpreter = 0, start = GetTickCount(), quietSince = GetTickCount();
  int shown = 0;
  bool timedOut = false;
  for (;;) {
    if (!interpreter) {
      std::vector<DWORD> started = ProcessesStartedBy(toolId, L"cmd.exe");
      if (!started.empty()) interpreter = started[0];
    }
    for (HWND w : TopLevelWindows()) {
      if (seen.count(w) || !IsAnswerable(w)) continue;
      seen.insert(w);
      Answer(w, ++shown, pictures, log);
      quietSince = GetTickCount();
    }
    bool toolEnded = WaitForSingleObject(tool.process, 0) == WAIT_OBJECT_0;
    bool interpreterEnded = !interpreter || WaitForProcessId(interpreter, 0);
    // A folder window opened by the tool appears a moment after it ends.
    if (toolEnded && interpreterEnded && GetTickCount() - quietSince > 3000) break;
    if (GetTickCount() - start > seconds * 1000) {
      timedOut = true;
      break;
    }
    Sleep(100);
  }
  int status = timedOut ? -1 : WaitForExit(tool, 1000);
  if (shown == 0) fprintf(log, "  no dialog or message box was shown\n");
  if (timedOut) fprintf(log, "  stopped waiting after %lu seconds\n", static_cast<unsigned long>(seconds));
  if (tool.process) {
    TerminateProcess(tool.process, 99);
    CloseHandle(tool.process);
  }
  fprintf(log, "exit status %d\n", status);
  fclose(log);
  return timedOut ? 1 : 0;
}
// A visible top-level window of the process, or null.
struct WindowSearch {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK VisitTopWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// Prints the milliseconds from starting the program to its first visible window, then closes
// that window as Escape would and waits for the program to end: the first-dialog figure of
// scripts/figures. The window is looked for without pause, so the figure is not rounded.
int FirstWindow(const std::wstring& program, const std::wstring& arguments) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  StartedProcess p = Start(program, arguments);
  if (!p.process) return 1;
  WindowSearch search{p.id};
  for (;;) {
    EnumWindows(VisitTopWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found || WaitForSingleObject(p.process, 0) == WAIT_OBJECT_0) break;
    Sleep(0);
  }
  QueryPerformanceCounter(&now);
  if (search.found) PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
  WaitForExit(p);
  if (!search.found) return 1;
  printf("%lld\n", (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
  return 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  const std::wstring command = args.empty() ? L"" : args[0];
  if (command == L"install" && args.size() == 4) return LayOutInstallation(args[1], args[2], args[3]) ? 0 : 1;
  if (command == L"other-owners" && args.size() == 1) {
    PlantOtherOwners();
    return 0;
  }
  if (command == L"snapshot" && args.size() == 3) {
    CoInitialize(nullptr);
    bool ok = SaveSnapshot(TakeSnapshot(args[2]), args[1]);
    CoUninitialize();
    return ok ? 0 : 1;
  }
  if (command == L"report" && args.size() == 4) {
    Snapshot before, after;
    if (!LoadSnapshot(args[1], before) || !LoadSnapshot(args[2], after)) return 1;
    return WriteUtf8(args[3], DescribeChanges(CompareSnapshots(before, after))) ? 0 : 1;
  }
  if (command == L"work-table" && args.size() == 4) {
    Snapshot before, after;
    if (!LoadSnapshot(args[1], before) || !LoadSnapshot(args[2], after)) return 1;
    return WriteWorkTable(CompareSnapshots(before, after), args[3]) ? 0 : 1;
  }
  if (command == L"drive" && args.size() >= 4) {
    std::wstring arguments;
    for (size_t i = 4; i < args.size(); ++i) arguments += (i > 4 ? L" " : L"") + args[i];
    return Drive(args[1], DWORD(_wtoi(args[2].c_str())), args[3], arguments);
  }
  if (command == L"first-window" && args.size() >= 2) {
    std::wstring arguments;
    for (size_t i = 2; i < args.size(); ++i) arguments += (i > 2 ? L" " : L"") + args[i];
    return FirstWindow(args[1], arguments);
  }
  fprintf(stderr, "usage: demo_helper.exe install|other-owners|snapshot|report|work-table|drive|first-window ...\n");
  return 2;
}
