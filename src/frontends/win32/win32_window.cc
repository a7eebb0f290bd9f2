#include "frontends/win32/win32_window.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "base/messages.h"
#include "app/window_handlers.h"
#include "platform/win32/win32_text.h"

namespace skinpack::win32 {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// A fixed border, a title bar, the system menu with close and minimise; the
// user can neither resize nor maximise the window.
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Posted once the window shows: the start-up check of the pack.
constexpr UINT kStartupCheckMessage = WM_APP + 1;

constexpr int ControlId(std::size_t index) {
  return SKINPACK_FIRST_CONTROL_ID + static_cast<int>(index);
}

std::size_t IndexOf(ControlRole role) {
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    if (kWindowLayout[i].role == role) return i;
  }
  return 0;
}

struct ControlClass {
  const wchar_t* class_name;
  DWORD style;
  DWORD extended_style;
};

ControlClass ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      // No border; left-aligned, vertically centred single line.
      return {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case ControlKind::kEdit:
      // Single line, scrolling sideways, editable, unlimited, sunken border.
      return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::kList:
      // A line chosen is reported at once; the list keeps the height it is given.
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

// Faces with Chinese glyphs, the usual Windows ones first, then those of Linux
// systems running the program under Wine.
constexpr const wchar_t* kChineseFaces[] = {
    L"Microsoft YaHei",     L"SimSun",            L"NSimSun",          L"SimHei",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC", L"Droid Sans Fallback",
};

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(HDC context, const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(context, &wanted, &NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// The default GUI font's size and weight in a face that has Chinese glyphs. The
// default font itself has none on an English Windows, or under Wine with a
// non-Chinese locale, and the texts would show as empty boxes. With none of
// the known faces installed, the font mapper picks any face with the GB2312
// character set.
HFONT CreateControlFont(int dpi) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // On a larger screen the stock font may keep its 96-DPI height (Windows) or
  // be scaled already (Wine); the message font is the system's, in this
  // screen's pixels, on both.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (dpi != 96 && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font.lfHeight = metrics.lfMessageFont.lfHeight;
  }
  font.lfWidth = 0;
  font.lfCharSet = GB2312_CHARSET;
  font.lfFaceName[0] = L'\0';
  HDC screen = GetDC(nullptr);
  for (const wchar_t* face : kChineseFaces) {
    if (FaceInstalled(screen, face)) {
      wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  return CreateFontIndirectW(&font);
}

std::wstring WindowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

// The message box draws in the system's message font, which has no Chinese
// glyphs on an English system either. A hook on this thread catches the box as
// it is made; once the box has laid itself out (WM_INITDIALOG), its texts get
// the controls' font and more room when they need it.
struct MessageBoxFont {
  HHOOK hook = nullptr;
  HFONT font = nullptr;
  WNDPROC box_procedure = nullptr;
};
thread_local MessageBoxFont message_box_font;

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

void MoveBy(HWND box, HWND child, int dx, int dy) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&rect), 2);
  SetWindowPos(child, nullptr, rect.left + dx, rect.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the box's text field (and the box) to the text's size in the new font;
// the buttons move down and stay centred.
void FitMessageText(HWND box, HFONT font) {
  constexpr int kMessageTextId = 0xFFFF;
  HWND text_field = GetDlgItem(box, kMessageTextId);
  if (text_field == nullptr) return;
  const std::wstring text = WindowTextOf(text_field);
  RECT field;
  GetClientRect(text_field, &field);
  RECT needed = field;
  HDC context = GetDC(text_field);
  HGDIOBJ previous = SelectObject(context, font);
  // Each line as wide as it is, up to half the screen, so that a short line
  // ("使用时间 2.3秒") is never broken before its last character.
  RECT natural = {0, 0, 0, 0};
  DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &natural,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  const LONG widest = GetSystemMetrics(SM_CXSCREEN) / 2;
  needed.right = std::max(needed.right, std::min(natural.right + 2, widest));
  DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(context, previous);
  ReleaseDC(text_field, context);
  const int dx = std::max(0, static_cast<int>(needed.right - field.right));
  const int dy = std::max(0, static_cast<int>(needed.bottom - field.bottom));
  if (dx == 0 && dy == 0) return;
  SetWindowPos(text_field, nullptr, 0, 0, field.right + dx, field.bottom + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (child != text_field && GetDlgCtrlID(child) != kMessageTextId) MoveBy(box, child, dx / 2, dy);
  }
  RECT outer;
  GetWindowRect(box, &outer);
  SetWindowPos(box, nullptr, outer.left - dx / 2, outer.top - dy / 2, outer.right - outer.left + dx,
               outer.bottom - outer.top + dy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MessageBoxProcedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC procedure = message_box_font.box_procedure;
  const LRESULT result = CallWindowProcW(procedure, box, message, wparam, lparam);
  if (message == WM_INITDIALOG && message_box_font.font != nullptr) {
    EnumChildWindows(box, &SetChildFont, reinterpret_cast<LPARAM>(message_box_font.font));
    FitMessageText(box, message_box_font.font);
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  }
  return result;
}

LRESULT CALLBACK OnMessageBoxEvent(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && message_box_font.box_procedure == nullptr) {
    HWND box = reinterpret_cast<HWND>(wparam);
    wchar_t class_name[16] = {};
    GetClassNameW(box, class_name, 16);
    if (std::wstring(class_name) == L"#32770") {
      message_box_font.box_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
          box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageBoxProcedure)));
    }
  }
  return CallNextHookEx(message_box_font.hook, code, wparam, lparam);
}

// The screen's pixels per inch, as a process that scales itself sees them.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int CALLBACK StartFolderDialogAt(HWND dialog, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

}  // namespace

void InitializeControls() {
  // The window scales its own layout and font, so the system does not
  // stretch it into a blur on a larger DPI setting.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
}

Win32Window::Win32Window(HINSTANCE instance) : instance_(instance) {}

Win32Window::~Win32Window() {
  if (main_window_ != nullptr && IsWindow(main_window_)) DestroyWindow(main_window_);
  if (font_ != nullptr) DeleteObject(font_);
}

WindowPort& Win32Window::OpenMainWindow(ProgramState& state) {
  state_ = &state;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32Window::WindowProcedure;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(SKINPACK_ICON_ID));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(SKINPACK_ICON_ID), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = SKINPACK_WINDOW_CLASS;
  RegisterClassExW(&window_class);

  dpi_ = ScreenDpi();
  const int width = Scaled(kWindowWidth);
  const int height = Scaled(kWindowHeight);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  creating_ = true;
  CreateWindowExW(0, SKINPACK_WINDOW_CLASS, L"", kMainWindowStyle, x, y, width, height, nullptr,
                  nullptr, instance_, this);
  if (main_window_ != nullptr) CreateControls();
  creating_ = false;
  OnWindowCreated(state, *this);
  if (main_window_ != nullptr) {
    ShowWindow(main_window_, SW_SHOWNORMAL);
    UpdateWindow(main_window_);
    // The check of the pack runs from the loop, with the window on screen.
    PostMessageW(main_window_, kStartupCheckMessage, 0, 0);
  }
  return *this;
}

void Win32Window::CreateControls() {
  if (font_ == nullptr) font_ = CreateControlFont(dpi_);
  HFONT font = font_ != nullptr ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    const ControlLayout& layout = kWindowLayout[i];
    const ControlClass control_class = ClassFor(layout.kind);
    controls_[i] = CreateWindowExW(
        control_class.extended_style, control_class.class_name, Widen(layout.initial_text).c_str(),
        WS_CHILD | WS_VISIBLE | control_class.style, Scaled(layout.x), Scaled(layout.y),
        Scaled(layout.width), Scaled(layout.height), main_window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(i))), instance_, nullptr);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Tab follows the order the controls stand in, not the order they were
  // made in (the first five keep their identifiers): the dialog manager walks
  // the children in Z order.
  HWND previous = HWND_TOP;
  for (const ControlRole role : kTabOrder) {
    SetWindowPos(Control(role), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = Control(role);
  }
}

int Win32Window::Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

HWND Win32Window::Control(ControlRole role) const { return controls_[IndexOf(role)]; }

void Win32Window::RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  quit_requested_ = true;
}

void Win32Window::Dispatch(MSG& message) {
  if (main_window_ != nullptr && IsWindow(main_window_) &&
      IsDialogMessageW(main_window_, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

Text Win32Window::ControlText(ControlRole role) { return Narrow(WindowTextOf(Control(role))); }

void Win32Window::SetControlText(ControlRole role, const Text& text) {
  SetWindowTextW(Control(role), Widen(text).c_str());
}

void Win32Window::SetCaption(const Text& caption) {
  if (main_window_ != nullptr) SetWindowTextW(main_window_, Widen(caption).c_str());
}

void Win32Window::EnableMakePackButton(bool enabled) {
  EnableWindow(Control(ControlRole::kMakePackButton), enabled ? TRUE : FALSE);
}

void Win32Window::ShowMessage(const Text& text) { ShowMessageBox(text, MB_OK); }

bool Win32Window::AskYesNo(const Text& text) {
  if (quit_requested_) return false;
  return ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int Win32Window::ShowMessageBox(const Text& text, unsigned buttons) {
  // No owner and task-modal: every window of the program is disabled until the
  // box is closed.
  message_box_font.font = font_;
  message_box_font.hook =
      font_ != nullptr ? SetWindowsHookExW(WH_CBT, &OnMessageBoxEvent, nullptr, GetCurrentThreadId())
                       : nullptr;
  const int answer = MessageBoxW(nullptr, Widen(text).c_str(),
                                 Widen(messages::kMessageCaption).c_str(), buttons | MB_TASKMODAL);
  if (message_box_font.hook != nullptr) UnhookWindowsHookEx(message_box_font.hook);
  message_box_font = {};
  return answer;
}

void Win32Window::SetListLines(ControlRole role, const TextList& lines) {
  HWND list = Control(role);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Text& line : lines) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(line).c_str()));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

int Win32Window::SelectedLine(ControlRole role) {
  const LRESULT line = SendMessageW(Control(role), LB_GETCURSEL, 0, 0);
  return line == LB_ERR ? -1 : static_cast<int>(line);
}

Text Win32Window::ChooseFolder(const Text& start) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring start_folder = Widen(start);
  while (start_folder.size() > 3 && start_folder.back() == L'\\') start_folder.pop_back();
  const std::wstring title = Widen(messages::kChooseGameFolder);
  BROWSEINFOW browse{};
  browse.hwndOwner = main_window_;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &StartFolderDialogAt;
  browse.lParam = reinterpret_cast<LPARAM>(start_folder.c_str());
  Text chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    wchar_t path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(item, path)) chosen = Narrow(path);
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

void Win32Window::OnEnter() {
  HWND button = Control(ControlRole::kMakePackButton);
  HWND focus = GetFocus();
  // Enter on another button presses that button.
  if (focus != nullptr && focus != button && GetParent(focus) == main_window_) {
    wchar_t class_name[16] = {};
    GetClassNameW(focus, class_name, 16);
    if (_wcsicmp(class_name, L"Button") == 0) {
      SendMessageW(focus, BM_CLICK, 0, 0);
      return;
    }
  }
  if (IsWindowEnabled(button)) SendMessageW(button, BM_CLICK, 0, 0);
}

void Win32Window::ProcessEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit for the main loop, which ends the program.
      quit_requested_ = true;
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

bool Win32Window::QuitRequested() { return quit_requested_; }

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    self->main_window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = main_window_;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (state_ == nullptr || creating_) break;
      const auto is = [id](ControlRole role) { return id == ControlId(IndexOf(role)); };
      if (id == IDOK) {
        // Enter in a box, through the dialog manager.
        OnEnter();
        return 0;
      }
      if (code == EN_CHANGE) {
        if (is(ControlRole::kSkinNumberEdit)) OnSkinNumberChanged(*state_, *this);
        if (is(ControlRole::kChampionEdit)) OnChampionChanged(*state_, *this);
        if (is(ControlRole::kSearchEdit)) OnSearchChanged(*state_, *this);
        if (is(ControlRole::kGameFolderEdit)) OnGameFolderChanged(*state_, *this);
        return 0;
      }
      if (code == LBN_SELCHANGE && is(ControlRole::kSkinList)) {
        OnSkinListChosen(*state_, *this);
        return 0;
      }
      if (code == BN_CLICKED) {
        if (is(ControlRole::kMakePackButton)) OnMakePackClicked(*state_, *this);
        if (is(ControlRole::kBrowseButton)) OnBrowseClicked(*state_, *this);
        if (is(ControlRole::kRemoveButton)) OnRemoveClicked(*state_, *this);
        return 0;
      }
      break;
    }

    case WM_CTLCOLORSTATIC: {
      // The label: black text on the window's own background.
      HDC context = reinterpret_cast<HDC>(wparam);
      SetTextColor(context, RGB(0, 0, 0));
      SetBkColor(context, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case kStartupCheckMessage:
      if (state_ != nullptr) OnStartupCheck(*state_, *this);
      return 0;
    case WM_DESTROY:
      quit_requested_ = true;
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      main_window_ = nullptr;
      controls_.fill(nullptr);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace skinpack::win32
