// The Win32 window in this process: its controls from the layout table, the
// events it turns into handler calls, and the event pump the build uses.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "app/program_state.h"
#include "archiver/archiver_api.h"
#include "archiver/archiver_commands.h"
#include "frontends/win32/win32_window.h"
#include "platform/win32/win32_text.h"
#include "support/test_support.h"

namespace skinpack {
namespace {

using testing::Gbk;

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::InitializeControls();
    window_.OpenMainWindow(state_);
    main_ = FindWindowW(SKINPACK_WINDOW_CLASS, nullptr);
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    if (main_ != nullptr && IsWindow(main_)) DestroyWindow(main_);
    // Leave no quit behind for the next test.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND Control(ControlRole role) {
    for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
      if (kWindowLayout[i].role == role) {
        return GetDlgItem(main_, SKINPACK_FIRST_CONTROL_ID + static_cast<int>(i));
      }
    }
    return nullptr;
  }

  ProgramState state_;
  win32::Win32Window window_{GetModuleHandleW(nullptr)};
  HWND main_ = nullptr;
};

TEST_F(Win32WindowTest, ControlsFollowTheLayoutTableInCreationOrder) {
  RECT outer;
  GetWindowRect(main_, &outer);
  EXPECT_EQ(outer.right - outer.left, kWindowWidth);
  EXPECT_EQ(outer.bottom - outer.top, kWindowHeight);
  EXPECT_EQ(GetWindowTextLengthW(main_), 0);
  const LONG style = GetWindowLongW(main_, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX), WS_SYSMENU | WS_MINIMIZEBOX);

  // Children carry identifiers in creation order, all in one font.
  HWND first = GetDlgItem(main_, SKINPACK_FIRST_CONTROL_ID);
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    const ControlLayout& layout = kWindowLayout[i];
    HWND child = GetDlgItem(main_, SKINPACK_FIRST_CONTROL_ID + static_cast<int>(i));
    ASSERT_NE(child, nullptr) << layout.name;
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, layout.x) << layout.name;
    EXPECT_EQ(rect.top, layout.y) << layout.name;
    EXPECT_EQ(rect.right - rect.left, layout.width) << layout.name;
    EXPECT_EQ(rect.bottom - rect.top, layout.height) << layout.name;
    // The champion's name is filled in when the window has been created.
    if (layout.role != ControlRole::kChampionNameLabel) {
      EXPECT_EQ(window_.ControlText(layout.role), layout.initial_text) << layout.name;
    }
    EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0), SendMessageW(first, WM_GETFONT, 0, 0))
        << layout.name;
  }
}

// Tab walks the boxes and the make button in the order they stand in, then
// the later controls, and comes round again.
TEST_F(Win32WindowTest, TabFollowsTheOrderTheControlsStandIn) {
  HWND control = Control(kTabOrder.front());
  for (std::size_t step = 1; step <= kTabOrder.size(); ++step) {
    control = GetNextDlgTabItem(main_, control, FALSE);
    EXPECT_EQ(control, Control(kTabOrder[step % kTabOrder.size()])) << "step " << step;
  }
}

// The characters of TEXT that FONT has no glyph for, as "U+XXXX" names.
std::string MissingGlyphs(HFONT font, const std::wstring& text) {
  HDC context = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(context, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD converted = GetGlyphIndicesW(context, text.c_str(), static_cast<int>(text.size()),
                                           glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(context, previous);
  ReleaseDC(nullptr, context);
  if (converted != text.size()) return "(GetGlyphIndicesW failed)";
  std::string missing;
  char name[16];
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (glyphs[i] == 0xFFFF) {
      std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(text[i]));
      missing += name;
    }
  }
  return missing;
}

// The Chinese texts draw whatever the locale (the suite runs under GBK and
// UTF-8 Chinese and English ones): the controls' font has a glyph for every
// character, where the default GUI font of an English system has none.
TEST_F(Win32WindowTest, ControlFontHasTheGlyphsOfTheChineseTexts) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetWindow(main_, GW_CHILD), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW chosen{};
  ASSERT_NE(GetObjectW(font, sizeof chosen, &chosen), 0);
  EXPECT_EQ(chosen.lfCharSet, GB2312_CHARSET);
  LOGFONTW stock{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
  EXPECT_EQ(chosen.lfHeight, stock.lfHeight);

  wchar_t button[32] = {};
  GetWindowTextW(Control(ControlRole::kMakePackButton), button, 32);
  const std::wstring texts[] = {
      button,
      L"\x795E\x9F99\x70C8\x7130 \x91D1\x514B\x4E1D",  // 神龙烈焰 金克丝
      platform::win32::Widen(messages::kNoSuchSkin),
  };
  for (const std::wstring& text : texts) EXPECT_EQ(MissingGlyphs(font, text), "");
}

// Seen by a timer while the message box is open, then the box is closed.
struct OpenMessageBox {
  HFONT font = nullptr;
  std::wstring text;
  bool text_fits = false;
  bool on_one_line = false;
  std::string sizes;  // "needed WxH in field WxH", for the failure message
};
OpenMessageBox open_box;

void CALLBACK LookAtMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", nullptr);
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  HWND text_field = GetDlgItem(box, 0xFFFF);
  open_box.font = reinterpret_cast<HFONT>(SendMessageW(text_field, WM_GETFONT, 0, 0));
  wchar_t text[64] = {};
  GetWindowTextW(text_field, text, 64);
  open_box.text = text;
  RECT field;
  GetClientRect(text_field, &field);
  RECT needed = field;
  HDC context = GetDC(text_field);
  HGDIOBJ previous = SelectObject(context, open_box.font);
  DrawTextW(context, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  RECT line = {0, 0, 0, 0};
  DrawTextW(context, text, -1, &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  open_box.on_one_line = line.right <= field.right;
  SelectObject(context, previous);
  ReleaseDC(text_field, context);
  open_box.text_fits = needed.right <= field.right && needed.bottom <= field.bottom;
  open_box.sizes = "needed " + std::to_string(needed.right) + "x" + std::to_string(needed.bottom) +
                   " in field " + std::to_string(field.right) + "x" + std::to_string(field.bottom);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Win32WindowTest, MessageBoxTextIsInAFontWithItsGlyphsAndFits) {
  open_box = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &LookAtMessageBox);
  ASSERT_NE(timer, 0u);
  window_.ShowMessage(Gbk("使用时间 12.34秒"));
  KillTimer(nullptr, timer);
  EXPECT_EQ(open_box.text, L"\x4F7F\x7528\x65F6\x95F4 12.34\x79D2");
  ASSERT_NE(open_box.font, nullptr);
  EXPECT_EQ(MissingGlyphs(open_box.font, open_box.text), "");
  EXPECT_TRUE(open_box.text_fits) << open_box.sizes;
  // No lone 秒 on a line of its own.
  EXPECT_TRUE(open_box.on_one_line) << open_box.sizes;
}

TEST_F(Win32WindowTest, InitialSkinNumberRunsNoLookupButAChangeDoes) {
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), "");
  EXPECT_EQ(state_.SkinFound, 0);
  SetWindowTextW(Control(ControlRole::kSkinNumberEdit), L"2");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), Gbk("神龙烈焰 金克丝"));
  EXPECT_EQ(state_.SkinFound, 1);
  // The champion box alone runs no lookup.
  SetWindowTextW(Control(ControlRole::kChampionEdit), L"Zyra");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), Gbk("神龙烈焰 金克丝"));
  SetWindowTextW(Control(ControlRole::kSkinNumberEdit), L"");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), messages::kNoSuchSkin);
  EXPECT_EQ(state_.SkinFound, 0);
}

TEST_F(Win32WindowTest, ChineseChampionNameListsItsSkinsAndAChosenLineFillsTheBoxes) {
  SetWindowTextW(Control(ControlRole::kChampionEdit), L"\x91D1\x514B\x4E1D");  // 金克丝
  EXPECT_EQ(window_.ControlText(ControlRole::kChampionNameLabel), Gbk("金克丝 Jinx"));
  SetWindowTextW(Control(ControlRole::kSkinNumberEdit), L"1");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), Gbk("黑帮狂花 金克丝"));
  HWND list = Control(ControlRole::kSkinList);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);

  // The search lists skins of every champion; a click on a line fills the boxes.
  SetWindowTextW(Control(ControlRole::kSearchEdit), L"\x795E\x9F99");  // 神龙
  const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
  LRESULT jinx = LB_ERR;
  for (LRESULT line = 0; line < lines; ++line) {
    wchar_t text[64] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
    if (std::wcsncmp(text, L"Jinx 2 ", 7) == 0) jinx = line;
  }
  ASSERT_NE(jinx, LB_ERR);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(jinx), 0);
  SendMessageW(main_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(window_.ControlText(ControlRole::kChampionEdit), "Jinx");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNumberEdit), "2");
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), Gbk("神龙烈焰 金克丝"));
}

TEST_F(Win32WindowTest, EnterInABoxClicksTheMakeButton) {
  // The initial folder holds no game: the click says so in a message.
  open_box = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &LookAtMessageBox);
  ASSERT_NE(timer, 0u);
  HWND skin_number = Control(ControlRole::kSkinNumberEdit);
  SetFocus(skin_number);
  PostMessageW(skin_number, WM_KEYDOWN, VK_RETURN, 1);
  window_.ProcessEvents();
  KillTimer(nullptr, timer);
  EXPECT_EQ(open_box.text, platform::win32::Widen(messages::kWrongPath));
}

TEST_F(Win32WindowTest, TextsAndCaptionTravelAsGbk) {
  window_.SetCaption(Gbk("打包中 37%"));
  wchar_t caption[32] = {};
  GetWindowTextW(main_, caption, 32);
  EXPECT_EQ(std::wstring(caption), L"\x6253\x5305\x4E2D 37%");
  window_.SetControlText(ControlRole::kGameFolderEdit, Gbk("D:\\游戏\\"));
  EXPECT_EQ(window_.ControlText(ControlRole::kGameFolderEdit), Gbk("D:\\游戏\\"));
  window_.EnableMakePackButton(false);
  EXPECT_FALSE(IsWindowEnabled(Control(ControlRole::kMakePackButton)));
  window_.EnableMakePackButton(true);
  EXPECT_TRUE(IsWindowEnabled(Control(ControlRole::kMakePackButton)));
}

TEST_F(Win32WindowTest, PackingPercentageShowsInTheTitleBar) {
  archiver::ProgressRecord record{};
  record.total_size = 100;
  record.written_size = 37;
  SetProgressWindow(&window_);
  // Called as the library calls it: stdcall, through a pointer.
  ArchiverProgressCallback callback = &OnArchiverProgress;
  EXPECT_EQ(callback(nullptr, 0, 1, &record), 1);
  wchar_t caption[32] = {};
  GetWindowTextW(main_, caption, 32);
  EXPECT_EQ(std::wstring(caption), L"\x6253\x5305\x4E2D 37%");
  EXPECT_EQ(callback(nullptr, 0, 2, nullptr), 1);
  EXPECT_EQ(GetWindowTextLengthW(main_), 0);
  SetProgressWindow(nullptr);
}

TEST_F(Win32WindowTest, ProcessEventsRunsWaitingEventsAndLeavesQuitQueued) {
  // A change of the skin number waits in the queue; the pump runs its lookup.
  HWND skin_number = Control(ControlRole::kSkinNumberEdit);
  PostMessageW(main_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(skin_number), EN_CHANGE),
               reinterpret_cast<LPARAM>(skin_number));
  EXPECT_FALSE(window_.QuitRequested());
  window_.ProcessEvents();
  EXPECT_EQ(window_.ControlText(ControlRole::kSkinNameLabel), Gbk("黑帮狂花 金克丝"));
  EXPECT_FALSE(window_.QuitRequested());

  PostQuitMessage(7);
  window_.ProcessEvents();
  EXPECT_TRUE(window_.QuitRequested());
  window_.ProcessEvents();  // a second pump still leaves it for the main loop
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(Win32WindowTest, ClosingTheWindowRequestsQuit) {
  SendMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_TRUE(window_.QuitRequested());
  main_ = nullptr;
}

}  // namespace
}  // namespace skinpack
