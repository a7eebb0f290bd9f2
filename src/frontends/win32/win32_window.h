// The Win32 main window: WindowSystem and WindowPort over the wide-character
// window API. Texts cross this boundary as GBK and are converted with code
// page 936, so the window shows the right characters whatever the system's
// ANSI code page is.
#pragma once

#include <array>

#include "app/main_window.h"
#include "app/program_start.h"
#include "frontends/win32/win32_ids.h"
#include "platform/win32/win32_api.h"

namespace skinpack::win32 {

// Loads the common controls, so the manifest's visual styles apply to them.
void InitializeControls();

class Win32Window final : public WindowSystem, public WindowPort {
 public:
  explicit Win32Window(HINSTANCE instance);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // WindowSystem
  WindowPort& OpenMainWindow(ProgramState& state) override;
  void RunMessageLoop() override;
  bool KeepsSettings() const override { return true; }

  // WindowPort
  Text ControlText(ControlRole role) override;
  void SetControlText(ControlRole role, const Text& text) override;
  void SetCaption(const Text& caption) override;
  void EnableMakePackButton(bool enabled) override;
  void ShowMessage(const Text& text) override;
  bool AskYesNo(const Text& text) override;
  void ProcessEvents() override;
  bool QuitRequested() override;
  void SetListLines(ControlRole role, const TextList& lines) override;
  bool ShowsLists() const override { return true; }
  int SelectedLine(ControlRole role) override;
  Text ChooseFolder(const Text& start) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  HWND Control(ControlRole role) const;
  // Runs one message through keyboard navigation (Tab between the controls)
  // or the window procedures.
  void Dispatch(MSG& message);
  // Layout pixels (at 96 DPI) in the screen's pixels.
  int Scaled(int pixels) const;
  // Enter in a box: the make button's click, as long as the button takes one.
  void OnEnter();
  // A message box with the program's font: MessageBoxW's result.
  int ShowMessageBox(const Text& text, unsigned buttons);

  HINSTANCE instance_;
  HWND main_window_ = nullptr;
  std::array<HWND, kWindowLayout.size()> controls_{};
  // The controls' font, with Chinese glyphs whatever the system's locale.
  HFONT font_ = nullptr;
  ProgramState* state_ = nullptr;
  int dpi_ = 96;
  bool creating_ = false;
  bool quit_requested_ = false;
};

}  // namespace skinpack::win32
