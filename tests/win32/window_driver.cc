// window_driver.exe ACTIONS OUTPUT: drives skinpack.exe as a user would, from
// outside its process, and writes what it saw.
//
// ACTIONS is a UTF-8 file with one action a line; OUTPUT receives UTF-8 lines
// "key=value". Actions:
//   start DIR|PROGRAM     start PROGRAM with DIR as its current directory
//   wait_window           wait until the program's main window is shown
//   layout                the window's and the controls' geometry and styles
//   set ROLE TEXT         set a control's text (as typing would: edits send
//                         their change notification)
//   get ROLE              a control's text
//   caption               the main window's title
//   enabled ROLE          whether a control takes input
//   click [ROLE]          click a button (the make button when none is named)
//   lines ROLE            the lines of a list, joined by " | "
//   select ROLE N         choose line N (from 0) of a list, as a click would
//   answer yes|no         wait for the question box, report it, press Yes or No
//   tab_order N           click into the game folder box, press Tab N times,
//                         report the focused controls: "tab=A,B,..."
//   enter ROLE            click into a box and press Enter
//   wait_message [FILE.bmp]  wait for the message box, report it (and take its
//                         screenshot), press OK
//   screenshot FILE.bmp   the window as the screen shows it
//   close                 close the window and wait until the program has ended
//   click_and_close       click the make button and close the window at once, as
//                         a user closing it during the build; wait for the end
// A failed action writes "error=..." and ends the driver with status 1.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "frontends/win32/win32_ids.h"

namespace {

// Upper bound for every wait on the program: for a window or box to appear, for a box to close,
// and for the process to end after its window is closed.
constexpr DWORD kWaitMs = 120000;
// Each message sent to a window of the program gives up after this long, or at once when that
// window's thread is hung (SMTO_ABORTIFHUNG), so a stuck program cannot block the driver without
// limit.
constexpr UINT kSendTimeoutMs = 120000;

// Turns a UTF-8 action argument into UTF-16 for the wide API: the first call only measures, the
// second fills a buffer of exactly that size. Empty input returns early because a zero-length
// input makes the conversion call fail.
std::wstring FromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The reverse of FromUtf8, used for every value written to OUTPUT; same two-pass measure-then-fill
// scheme and the same early return for empty text.
std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

// Holds the output file, the started process and the main window with its controls. Actions depend
// on order: Start fills process_, WaitWindow needs it to find window_ and fills controls_, and
// every action naming a control looks only in controls_.
class Driver {
 public:
  // Binary mode keeps each line ending a bare "\n", with no "\r" added by the C runtime.
  explicit Driver(const std::wstring& output_path) : output_(_wfopen(output_path.c_str(), L"wb")) {}
  ~Driver() {
    // process_ is value-initialised, so hProcess stays null until Start succeeds; CreateProcessW
    // returns both handles together, hence both are closed together.
    if (process_.hProcess != nullptr) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_ != nullptr) std::fclose(output_);
  }

  // Only the output file is checked here: without it the driver has nowhere to report, so wmain
  // stops before running any action.
  bool ok() const { return output_ != nullptr; }

  // Runs one action line; false (after writing the reason) when it failed.
  bool Run(const std::string& line) {
    // The first word is the action and the rest, after one blank, its argument: "set
    // SkinNumberEdit 2" gives action "set" and rest "SkinNumberEdit 2". Only the first blank is
    // dropped, so further blanks stay in the argument.
    std::istringstream words(line);
    std::string action;
    words >> action;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    // Blank lines and lines whose first word starts with "#" count as done, so action files can
    // carry comments.
    if (action.empty() || action[0] == '#') return true;
    if (action == "start") return Start(rest);
    if (action == "wait_window") return WaitWindow();
    if (action == "layout") return Layout();
    if (action == "set") return Set(rest);
    if (action == "get") return Get(rest);
    if (action == "caption") return Write("caption", WindowText(window_));
    if (action == "enabled") return Enabled(rest);
    if (action == "click") return Click(rest.empty() ? "MakePackButton" : rest);
    if (action == "lines") return Lines(rest);
    if (action == "select") return Select(rest);
    if (action == "answer") return Answer(rest);
    if (action == "tab_order") return TabOrder(std::stoi(rest));
    if (action == "enter") return Enter(rest);
    if (action == "wait_message") return WaitMessage(FromUtf8(rest));
    if (action == "screenshot") return Screenshot(window_, FromUtf8(rest));
    if (action == "close") return Close();
    // Both steps only post messages, so the close arrives in the program's queue right behind the
    // click and is handled while the build may still be running.
    if (action == "click_and_close") return Click("MakePackButton") && Close();
    return Fail("unknown action " + action);
  }

 private:
  // Each line is flushed at once so OUTPUT holds everything seen so far even if the driver stops
  // at a failed action.
  bool Write(const std::string& key, const std::string& value) {
    std::fprintf(output_, "%s=%s\n", key.c_str(), value.c_str());
    std::fflush(output_);
    return true;
  }
  bool Write(const std::string& key, const std::wstring& value) {
    return Write(key, ToUtf8(value));
  }
  // Writes "error=REASON" and returns false; Run passes that up and wmain ends with status 1.
  bool Fail(const std::string& reason) {
    Write("error", reason);
    return false;
  }

  static std::wstring WindowText(HWND window) {
    // WM_GETTEXT, not GetWindowText: the latter does not ask a window of
    // another process for its current text.
    DWORD_PTR length = 0;
    // A zero return means the window did not answer within the timeout or is hung; a marker text
    // is reported instead of an empty one so the two cases differ in OUTPUT.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &length)) {
      return L"<no answer>";
    }
    // WM_GETTEXT's buffer size counts the terminator, hence length + 1; resizing to the copied
    // count drops the terminator and any unused space.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
    text.resize(copied);
    return text;
  }

  // Class names longer than 63 characters are cut short; the names compared here are shorter.
  static std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
  }

  // DIR|PROGRAM is split at the first '|', e.g. "C:\\game|C:\\bin\\skinpack.exe". The program path
  // is quoted as its own first argument so a path with blanks stays one word; CreateProcessW may
  // write into the command line, hence a mutable buffer.
  bool Start(const std::string& argument) {
    const std::size_t bar = argument.find('|');
    if (bar == std::string::npos) return Fail("start needs DIR|PROGRAM");
    const std::wstring folder = FromUtf8(argument.substr(0, bar));
    const std::wstring program = FromUtf8(argument.substr(bar + 1));
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process_)) {
      return Fail("cannot start the program, error " + std::to_string(GetLastError()));
    }
    return Write("started", "1");
  }

  // Passed through EnumWindows' LPARAM: what to match going in, the match coming out.
  struct Search {
    DWORD process_id;
    const wchar_t* class_name;
    HWND found;
  };

  // Returning FALSE ends the enumeration at the first visible top-level window owned by the
  // process with the wanted class; hidden windows are passed over.
  static BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process_id && IsWindowVisible(window) &&
        ClassOf(window) == search->class_name) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }

  // Polls about every 100 ms; waiting on the process handle is the pause and also notices an ended
  // program, which returns null at once rather than after the full wait.
  HWND WaitFor(const wchar_t* class_name) {
    const ULONGLONG deadline = GetTickCount64() + kWaitMs;
    while (GetTickCount64() < deadline) {
      Search search{process_.dwProcessId, class_name, nullptr};
      EnumWindows(&Driver::FindWindowOf, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
      if (WaitForSingleObject(process_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  bool WaitWindow() {
    window_ = WaitFor(SKINPACK_WINDOW_CLASS);
    if (window_ == nullptr) return Fail("the main window did not appear");
    // The controls in their creation order carry consecutive identifiers.
    for (std::size_t i = 0; i < skinpack::kWindowLayout.size(); ++i) {
      // Layout entry i pairs with identifier SKINPACK_FIRST_CONTROL_ID + i, so the third entry is
      // found at the first identifier plus 2; one missing control fails the whole action.
      HWND control = GetDlgItem(window_, SKINPACK_FIRST_CONTROL_ID + static_cast<int>(i));
      if (control == nullptr)
        return Fail(std::string("no control ") + skinpack::kWindowLayout[i].name);
      controls_.push_back(control);
    }
    return Write("window", "found");
  }

  // Bounded by controls_.size() as well, so before WaitWindow has run every name gives null.
  HWND ControlNamed(const std::string& name) {
    for (std::size_t i = 0; i < skinpack::kWindowLayout.size() && i < controls_.size(); ++i) {
      if (name == skinpack::kWindowLayout[i].name) return controls_[i];
    }
    return nullptr;
  }

  // Sizes are screen pixels including the frame. The centre offset is the window's centre minus
  // the screen's: a 400-wide window at left 760 on a 1920-wide screen gives (760 + 1160) / 2 - 960
  // = 0.
  bool Layout() {
    RECT outer;
    GetWindowRect(window_, &outer);
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    Write("window_size", std::to_string(outer.right - outer.left) + "x" +
                             std::to_string(outer.bottom - outer.top));
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    Write("window_centre_offset",
          std::to_string((outer.left + outer.right) / 2 - screen_width / 2) + "," +
              std::to_string((outer.top + outer.bottom) / 2 - screen_height / 2));
    Write("window_resizable", (style & WS_THICKFRAME) ? "1" : "0");
    Write("window_maximize_box", (style & WS_MAXIMIZEBOX) ? "1" : "0");
    Write("window_minimize_box", (style & WS_MINIMIZEBOX) ? "1" : "0");
    Write("window_system_menu", (style & WS_SYSMENU) ? "1" : "0");
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      HWND control = controls_[i];
      RECT rect;
      GetWindowRect(control, &rect);
      // The RECT is treated as two POINTs and moved from screen coordinates into the main window's
      // client coordinates, the frame the layout table uses.
      MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
      const LONG control_style = GetWindowLongW(control, GWL_STYLE);
      const LONG extended = GetWindowLongW(control, GWL_EXSTYLE);
      std::ostringstream value;
      // One line per control: class, position, size, then whether it has the sunken client edge
      // and whether a static centres its image.
      value << ToUtf8(ClassOf(control)) << " " << rect.left << "," << rect.top << " "
            << rect.right - rect.left << "x" << rect.bottom - rect.top
            << " sunken=" << ((extended & WS_EX_CLIENTEDGE) ? 1 : 0)
            << " centre_image=" << ((control_style & SS_CENTERIMAGE) ? 1 : 0);
      Write(std::string("control.") + skinpack::kWindowLayout[i].name, value.str());
    }
    return true;
  }

  // The text is everything after the first blank; with no blank the control is cleared. WM_SETTEXT
  // on an edit makes it send EN_CHANGE to its parent, as typing does.
  bool Set(const std::string& argument) {
    const std::size_t blank = argument.find(' ');
    const std::string name = argument.substr(0, blank);
    const std::wstring text =
        blank == std::string::npos ? L"" : FromUtf8(argument.substr(blank + 1));
    HWND control = ControlNamed(name);
    if (control == nullptr) return Fail("no control " + name);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
      return Fail("no answer to setting " + name);
    }
    return true;
  }

  bool Get(const std::string& name) {
    HWND control = ControlNamed(name);
    if (control == nullptr) return Fail("no control " + name);
    return Write(name, WindowText(control));
  }

  // The name "window" asks about the main window itself, which is no layout control.
  bool Enabled(const std::string& name) {
    HWND control = name == "window" ? window_ : ControlNamed(name);
    if (control == nullptr) return Fail("no control " + name);
    return Write(name + ".enabled", IsWindowEnabled(control) ? "1" : "0");
  }

  bool Click(const std::string& name) {
    HWND button = ControlNamed(name);
    if (button == nullptr) return Fail("no button " + name);
    // Posted: the click runs the whole build and ends in a modal message box.
    PostMessageW(button, BM_CLICK, 0, 0);
    return Write("clicked", name);
  }

  // Counts the lines, then reads each one's length and text; a line that fails (LB_ERR) joins as
  // empty text, so the positions of the others stay as in the list.
  bool Lines(const std::string& name) {
    HWND list = ControlNamed(name);
    if (list == nullptr) return Fail("no control " + name);
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count);
    std::wstring joined;
    for (DWORD_PTR line = 0; line < count; ++line) {
      DWORD_PTR length = 0;
      SendMessageTimeoutW(list, LB_GETTEXTLEN, line, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
      std::wstring text(length + 1, L'\0');
      DWORD_PTR copied = 0;
      SendMessageTimeoutW(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
      text.resize(copied == static_cast<DWORD_PTR>(LB_ERR) ? 0 : copied);
      if (line > 0) joined += L" | ";
      joined += text;
    }
    return Write(name + ".lines", joined);
  }

  // A list changed by LB_SETCURSEL tells its parent nothing, so the LBN_SELCHANGE a user's click
  // would send is sent by hand afterwards.
  bool Select(const std::string& argument) {
    const std::size_t blank = argument.find(' ');
    const std::string name = argument.substr(0, blank);
    HWND list = ControlNamed(name);
    if (list == nullptr || blank == std::string::npos) return Fail("select needs ROLE N");
    const WPARAM line = static_cast<WPARAM>(std::stoi(argument.substr(blank + 1)));
    DWORD_PTR result = 0;
    SendMessageTimeoutW(list, LB_SETCURSEL, line, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    // What the list tells its window when the user clicks a line.
    SendMessageTimeoutW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                        &result);
    return Write("selected", name);
  }

  // Waits for a dialog-class window of the program, reports its text (the static with identifier
  // 0xFFFF) and caption, and posts the chosen button's command as pressing it would.
  bool Answer(const std::string& answer) {
    HWND box = WaitFor(L"#32770");
    if (box == nullptr) return Fail("no question box appeared");
    HWND text = GetDlgItem(box, 0xFFFF);
    Write("question", text != nullptr ? WindowText(text) : L"");
    Write("question_caption", WindowText(box));
    PostMessageW(box, WM_COMMAND, answer == "yes" ? IDYES : IDNO, 0);
    const ULONGLONG deadline = GetTickCount64() + kWaitMs;
    while (IsWindow(box) && GetTickCount64() < deadline) Sleep(50);
    // Succeeds only once the box has been destroyed; otherwise writes the error.
    return !IsWindow(box) || Fail("the question box stayed open");
  }

  // Asks the GUI thread of the program for its focus window, since GetFocus only sees the calling
  // thread's focus; null when the query fails.
  HWND Focused() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  }

  // "none" when nothing has the focus, "other" for a window that is not one of the layout's
  // controls.
  std::string NameOf(HWND control) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i] == control) return skinpack::kWindowLayout[i].name;
    }
    return control == nullptr ? "none" : "other";
  }

  // Clicks into a control, as a user would, and waits until it has the focus.
  bool FocusOn(HWND control) {
    // A button press and release at client point (3, 3), inside the control's top-left corner;
    // then up to 100 checks 50 ms apart, about 5 seconds, for the focus to arrive.
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    for (int i = 0; i < 100 && Focused() != control; ++i) Sleep(50);
    return Focused() == control;
  }

  // Starts from GameFolderEdit and after each Tab waits up to about 5 seconds for the focus to
  // move; if it never moves, the same name repeats, e.g. "tab=GameFolderEdit,GameFolderEdit".
  bool TabOrder(int presses) {
    HWND control = ControlNamed("GameFolderEdit");
    if (!FocusOn(control)) return Fail("cannot click into GameFolderEdit");
    std::string order = NameOf(control);
    for (int press = 0; press < presses; ++press) {
      HWND before = Focused();
      PostMessageW(before, WM_KEYDOWN, VK_TAB, 1);
      PostMessageW(before, WM_KEYUP, VK_TAB, 1);
      for (int i = 0; i < 100 && Focused() == before; ++i) Sleep(50);
      order += "," + NameOf(Focused());
    }
    return Write("tab", order);
  }

  bool Enter(const std::string& name) {
    HWND control = ControlNamed(name);
    if (control == nullptr) return Fail("no control " + name);
    if (!FocusOn(control)) return Fail("cannot click into " + name);
    PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(control, WM_KEYUP, VK_RETURN, 1);
    return Write("entered", name);
  }

  // counts[0] counts buttons, counts[1] icon statics that really hold an icon; class names are
  // matched in both spellings of their case.
  static BOOL CALLBACK CountChild(HWND child, LPARAM parameter) {
    auto* counts = reinterpret_cast<int*>(parameter);
    const std::wstring name = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (name == L"Button" || name == L"BUTTON") ++counts[0];
    if ((name == L"Static" || name == L"STATIC") && (style & SS_TYPEMASK) == SS_ICON) {
      DWORD_PTR icon = 0;
      SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &icon);
      if (icon != 0) ++counts[1];
    }
    return TRUE;
  }

  bool WaitMessage(const std::wstring& screenshot) {
    HWND box = WaitFor(L"#32770");
    if (box == nullptr) return Fail("no message box appeared");
    // The screenshot is taken before anything is read or pressed, so it shows the box as it first
    // appeared.
    if (!screenshot.empty() && !Screenshot(box, screenshot)) return false;
    Write("message_caption", WindowText(box));
    HWND text = GetDlgItem(box, 0xFFFF);  // the message box's text
    Write("message", text != nullptr ? WindowText(text) : L"");
    Write("message_owner", GetWindow(box, GW_OWNER) != nullptr ? "window" : "none");
    // Reports whether the main window was disabled while the box was up, as a modal box owned by
    // it would leave it.
    Write("window_enabled_during_message", IsWindowEnabled(window_) ? "1" : "0");
    int counts[2] = {0, 0};
    EnumChildWindows(box, &Driver::CountChild, reinterpret_cast<LPARAM>(counts));
    Write("message_buttons", std::to_string(counts[0]));
    Write("message_icons", std::to_string(counts[1]));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Wait until the box is gone and the click's handler has finished.
    const ULONGLONG deadline = GetTickCount64() + kWaitMs;
    while (IsWindow(box) && GetTickCount64() < deadline) Sleep(50);
    DWORD_PTR result = 0;
    // A sent message is handled only once the program's thread is back in its message loop, so
    // this reply comes after the click's handler has returned.
    SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    return !IsWindow(box) || Fail("the message box stayed open");
  }

  // Brings the window forward, forces a full redraw and waits 500 ms, then copies the screen area
  // under the window's rectangle, so anything overlapping it is captured too.
  bool Screenshot(HWND window, const std::wstring& path) {
    RECT rect;
    GetWindowRect(window, &rect);
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
    Sleep(500);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    // A 24-bit bottom-up DIB section with positive height, matching the row order a BMP file
    // stores.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Makes sure the BitBlt has finished before the DIB's bits are read directly.
    GdiFlush();
    // BMP rows are padded to four bytes: a width of 101 gives 303 bytes, rounded up to 304.
    const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + row * static_cast<DWORD>(height);
    FILE* out = _wfopen(path.c_str(), L"wb");
    bool written = false;
    if (out != nullptr) {
      written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                std::fwrite(bits, row * static_cast<DWORD>(height), 1, out) == 1;
      std::fclose(out);
    }
    // The original bitmap is selected back before the section is deleted, then both device
    // contexts are released.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written ? Write("screenshot", "1") : Fail("cannot write the screenshot");
  }

  // Posts WM_CLOSE and waits for the process to end; if it does not, it is ended with code 99 and
  // the action fails. Otherwise its exit code is reported.
  bool Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 99);
      return Fail("the program did not end after its window was closed");
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return Write("exit", std::to_string(code));
  }

  FILE* output_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  std::vector<HWND> controls_;
};

}  // namespace

// Exit 64 for wrong arguments or a file that cannot be opened, 1 when an action fails, 0 when all
// ran. Each line's trailing "\r" is dropped so action files with CRLF line ends work.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_driver ACTIONS OUTPUT\n");
    return 64;
  }
  std::ifstream actions(argv[1], std::ios::binary);
  Driver driver(argv[2]);
  if (!actions || !driver.ok()) return 64;
  std::string line;
  while (std::getline(actions, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!driver.Run(line)) return 1;
  }
  return 0;
}
