// The Win32 window in this process: its controls from the layout table, the
// events it turns into handler calls, and the event pump the build uses.
#include <string>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "app/program_state.h"
#include "archiver/archiver_api.h"
#include "archiver/archiver_commands.h"
#include "frontends/win32/win32_window.h"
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

  // Children come in creation order from GW_CHILD ... GW_HWNDNEXT.
  HWND child = GetWindow(main_, GW_CHILD);
  for (const ControlLayout& layout : kWindowLayout) {
    ASSERT_NE(child, nullptr) << layout.name;
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, layout.x) << layout.name;
    EXPECT_EQ(rect.top, layout.y) << layout.name;
    EXPECT_EQ(rect.right - rect.left, layout.width) << layout.name;
    EXPECT_EQ(rect.bottom - rect.top, layout.height) << layout.name;
    EXPECT_EQ(window_.ControlText(layout.role), layout.initial_text) << layout.name;
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT))
        << layout.name;
    child = GetWindow(child, GW_HWNDNEXT);
  }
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
