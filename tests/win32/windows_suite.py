#!/usr/bin/env python3
"""The Windows program's tests under Wine (started by scripts/test-windows.sh).

    windows_suite.py BUILD_DIR

Needs WINEPREFIX set to a prepared prefix and DISPLAY to a running X server.
Runs the cross-compiled unit tests, then drives the real skinpack.exe with
window_driver.exe on a fresh demo game install at a path with Chinese
characters under a Chinese GBK, a Chinese UTF-8 and an English locale, and
saves screenshots of the window and of its closing message under each as
BUILD_DIR/window-LOCALE.png and message-LOCALE.png (window.png: the zh_CN.UTF-8
one, the locale to run Wine with). Ends with the line
"N passed, M failed"; the exit status is 1 when anything failed.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WORK = os.path.join(BUILD, "wine-tests")
LOCALES = ["zh_CN.GBK", "zh_CN.UTF-8", "en_US.UTF-8"]

# Tests left out under Wine, by test program (every *_tests.exe runs). Tests
# of the POSIX side are compiled out on Windows already; these shell out to
# python3 from inside the test program, which a Windows process cannot start.
# The Windows behaviour they stand for is covered by the window tests below.
LEFT_OUT = {
    "archiver_tests": ["ThroughTheLibrary.*"],
}

results = []


def check(name, ok, detail=""):
    results.append((name, bool(ok)))
    print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else ": " + detail), flush=True)
    return ok


def wine_env(locale):
    env = dict(os.environ)
    env.update(LANG=locale, LC_ALL=locale)
    return env


def windows_path(unix_path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + unix_path.replace("/", "\\")


def disk_name(name, locale):
    """The bytes Wine uses on disk for a name under this locale."""
    return name.encode("gbk" if locale.endswith("GBK") else "utf-8")


def run_unit_tests():
    programs = sorted(name[:-4] for name in os.listdir(BUILD) if name.endswith("_tests.exe"))
    check("unit test programs built", len(programs) >= 5, str(programs))
    for program in programs:
        exe = os.path.join(BUILD, program + ".exe")
        locales = LOCALES if program == "win32_tests" else ["en_US.UTF-8"]
        for locale in locales:
            arguments = ["wine", exe, "--gtest_brief=1"]
            if program in LEFT_OUT:
                arguments.append("--gtest_filter=-" + ":".join(LEFT_OUT[program]))
            started = time.time()
            done = subprocess.run(arguments, env=wine_env(locale), cwd=BUILD,
                                  capture_output=True, timeout=900)
            output = done.stdout.decode("utf-8", "replace")
            summary = [line for line in output.splitlines() if line.startswith("[  PASSED  ]")
                       or line.startswith("[  FAILED  ]") or line.startswith("[  SKIPPED ]")]
            label = "unit %s (%s, %.1fs): %s" % (program, locale, time.time() - started,
                                                 "; ".join(summary[:1]))
            check(label, done.returncode == 0, output[-4000:])


class Driven:
    """One run of window_driver.exe over a list of actions."""

    def __init__(self, folder, locale, actions):
        os.makedirs(folder, exist_ok=True)
        script = os.path.join(folder, "actions.txt")
        output = os.path.join(folder, "seen.txt")
        with open(script, "w", encoding="utf-8", newline="\r\n") as handle:
            handle.write("\n".join(actions) + "\n")
        if os.path.exists(output):
            os.remove(output)
        done = subprocess.run(
            ["wine", os.path.join(BUILD, "window_driver.exe"), windows_path(script),
             windows_path(output)], env=wine_env(locale), capture_output=True, timeout=600)
        self.status = done.returncode
        self.lines = []
        if os.path.exists(output):
            with open(output, encoding="utf-8") as handle:
                self.lines = [line.rstrip("\n") for line in handle]
        self.seen = {}
        for line in self.lines:
            key, _, value = line.partition("=")
            self.seen.setdefault(key, value)

    def __getitem__(self, key):
        return self.seen.get(key)


JINX_PACK = sorted([
    "DATA/Characters/Jinx/Skin.txt",
    "DATA/Characters/Jinx/skinpack.ini",
    "DATA/Characters/Jinx/Skins/Base/Base.inibin",
    "DATA/Characters/Jinx/Skins/Base/JinxLoadScreen.dds",
    "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skl",
    "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn",
    "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01_TX_CM.dds",
    "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01_Zap.dds",
    "DATA/Characters/Jinx/Skins/Base/Particles/Jinx_Base_Q_Mis.troybin",
    "DATA/Characters/Jinx/Skins/Base/Particles/Jinx_Base_R_Tar.troybin",
    "DATA/Characters/Jinx/Skins/Base/Particles/Jinx_Skin01_Q_Glow.dds",
    "DATA/Characters/Jinx/Skins/Base/Particles/Jinx_base_recall_start_sound.troybin",
    "DATA/Characters/Jinx/Skins/Base/Particles/jinx_skin01_w_beam.troybin",
    "DATA/Characters/JinxMine/Skins/Base/Base.inibin",
    "DATA/Characters/JinxMine/Skins/Base/JinxMine_Skin01.skl",
    "DATA/Characters/JinxMine/Skins/Base/JinxMine_Skin01.skn",
    "DATA/Characters/JinxMine/Skins/Base/JinxMine_Skin01_TX_CM.dds",
    "DATA/Characters/JinxMine/Skins/Base/JinxMine_Skin01_Trap.skn",
    "DATA/Skin.txt",
    "DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/Jinx_Base_SFX_audio.bnk",
    "DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/Jinx_Base_SFX_events.bnk",
    "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Base/Jinx_Base_VO_audio.bnk",
    "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Base/Jinx_Base_VO_audio.wpk",
    "DATA/Sounds/Wwise/VO/zh_CN/Characters/Jinx/Skins/Base/Jinx_Base_VO_events.bnk",
])


def fresh_setup(locale):
    """A folder named with Chinese characters holding the program alone, and a
    fresh demo game install beside it. Returns (root, program, game folder
    as Windows text, game folder on disk)."""
    root = os.path.join(WORK, locale.lower())
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    # The generator names the install 英雄联盟 in UTF-8; under a GBK locale Wine
    # spells names on disk in GBK.
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "make-demo-install.py"),
                    os.path.join(root, "demo")], check=True, capture_output=True)
    games = os.path.join(root.encode(), disk_name("游戏", locale))
    os.makedirs(games)
    game_on_disk = os.path.join(games, disk_name("英雄联盟", locale))
    os.rename(os.path.join(root, "demo", "英雄联盟").encode(), game_on_disk)
    programs = os.path.join(root.encode(), disk_name("程序", locale))
    os.makedirs(programs)
    shutil.copy(os.path.join(BUILD, "skinpack.exe").encode(), programs)
    os.makedirs(os.path.join(root, "elsewhere"))
    game_text = windows_path(root) + "\\游戏\\英雄联盟\\"
    program_text = windows_path(root) + "\\程序\\skinpack.exe"
    return root, programs, program_text, game_text, game_on_disk


def forget_settings():
    """Removes the remembered game folder of every user of the prefix."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    for folder, _, _ in os.walk(users):
        if os.path.basename(folder) == "skinpack" and (
                folder.endswith(os.path.join("Roaming", "skinpack")) or
                folder.endswith(os.path.join("Application Data", "skinpack"))):
            shutil.rmtree(folder, ignore_errors=True)


LAYOUT = {  # name: (class, x, y, width, height), at 96 DPI
    "SkinNameLabel": ("Static", 168, 111, 104, 24),
    "GameFolderEdit": ("Edit", 24, 24, 248, 32),
    "MakePackButton": ("Button", 64, 136, 80, 32),
    "SkinNumberEdit": ("Edit", 64, 112, 80, 20),
    "ChampionEdit": ("Edit", 64, 80, 80, 20),
    "BrowseButton": ("Button", 280, 24, 64, 32),
    "SearchEdit": ("Edit", 356, 24, 240, 24),
    "SkinList": ("Listbox", 356, 56, 240, 332),
    "InstalledList": ("Listbox", 24, 204, 320, 148),
    "RemoveButton": ("Button", 24, 358, 80, 30),
}
TAB_ORDER = ["GameFolderEdit", "ChampionEdit", "SkinNumberEdit", "MakePackButton", "BrowseButton",
             "InstalledList", "RemoveButton", "SearchEdit", "SkinList", "GameFolderEdit"]


def placed(driven, control, scale=1.0):
    """Whether the control stands where the layout puts it, scaled."""
    seen = (driven["control." + control] or "").split(" ")
    if len(seen) < 3:
        return False, str(seen)
    kind, x, y, width, height = LAYOUT[control]
    # As MulDiv rounds: halves away from zero.
    position = "%d,%d" % (int(x * scale + 0.5), int(y * scale + 0.5))
    size = "%dx%d" % (int(width * scale + 0.5), int(height * scale + 0.5))
    # Class names differ in case between systems.
    return (seen[0].capitalize(), seen[1], seen[2]) == (kind, position, size), " ".join(seen[:3])


def window_and_pack(locale):
    name = "window (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    forget_settings()
    actions = [
        # Started from another folder: the library still lands beside the program.
        "start %s|%s" % (windows_path(os.path.join(root, "elsewhere")), program_text),
        "wait_window",
        "layout",
        "get SkinNameLabel",
        "caption",
        "set GameFolderEdit " + game_text,
        # The champion by the Chinese name its skins end with.
        "set ChampionEdit 金克丝",
        "get ChampionNameLabel",
        "set SkinNumberEdit 2",
        "get SkinNameLabel",
        "set SkinNumberEdit 1",
        "get SkinNameLabel",
        "lines SkinList",
        "tab_order 9",
    ]
    bitmap = os.path.join(root, "window.bmp")
    actions.append("screenshot " + windows_path(bitmap))
    message_bitmap = os.path.join(root, "message.bmp")
    actions += [
        "click",
        "wait_message " + windows_path(message_bitmap),
        "enabled MakePackButton",
        "caption",
        "get SkinNameLabel",
        "lines InstalledList",
        "close",
    ]
    driven = Driven(os.path.join(root, "driver"), locale, actions)
    if not check(name + ": driver ran every action", driven.status == 0,
                 "status %d, saw %s" % (driven.status, driven.lines)):
        return

    check(name + ": outer size 620 x 440, centred", driven["window_size"] == "620x440" and
          all(abs(int(v)) <= 1 for v in driven["window_centre_offset"].split(",")),
          "%s %s" % (driven["window_size"], driven["window_centre_offset"]))
    check(name + ": fixed border, minimise, no maximise, system menu",
          (driven["window_resizable"], driven["window_maximize_box"],
           driven["window_minimize_box"], driven["window_system_menu"]) == ("0", "0", "1", "1"),
          str(driven.lines[:8]))
    expected_controls = {
        "SkinNameLabel": "Static 168,111 104x24 sunken=0 centre_image=1",
        "GameFolderEdit": "Edit 24,24 248x32 sunken=1 centre_image=0",
        "MakePackButton": "Button 64,136 80x32 sunken=0 centre_image=0",
        "SkinNumberEdit": "Edit 64,112 80x20 sunken=1 centre_image=0",
        "ChampionEdit": "Edit 64,80 80x20 sunken=1 centre_image=0",
        "SkinList": "Listbox 356,56 240x332 sunken=1 centre_image=0",
        "InstalledList": "Listbox 24,204 320x148 sunken=1 centre_image=0",
        "RemoveButton": "Button 24,358 80x30 sunken=0 centre_image=0",
        "BrowseButton": "Button 280,24 64x32 sunken=0 centre_image=0",
    }
    for control, expected in expected_controls.items():
        seen = (driven["control." + control] or "").split(" ", 1)
        # Class names differ in case between systems.
        seen_text = seen[0].capitalize() + " " + seen[1] if len(seen) == 2 else str(seen)
        check("%s: %s placed as laid out" % (name, control), seen_text == expected,
              "%s, expected %s" % (seen_text, expected))

    labels = [line.partition("=")[2] for line in driven.lines if line.startswith("SkinNameLabel=")]
    captions = [line.partition("=")[2] for line in driven.lines if line.startswith("caption=")]
    check(name + ": label empty until the skin number changes; lookups show the names",
          labels == ["", "神龙烈焰 金克丝", "黑帮狂花 金克丝", "黑帮狂花 金克丝"], str(labels))
    check(name + ": title empty at start and after packing", captions == ["", ""], str(captions))
    check(name + ": 金克丝 in the champion box names Jinx",
          driven["ChampionNameLabel"] == "金克丝 Jinx", str(driven["ChampionNameLabel"]))
    check(name + ": the skin list shows the champion's skins",
          driven["SkinList.lines"] == "1 黑帮狂花 金克丝 | 2 神龙烈焰 金克丝",
          str(driven["SkinList.lines"]))
    check(name + ": Tab follows the order the controls stand in",
          driven["tab"] == ",".join(TAB_ORDER), str(driven["tab"]))
    check(name + ": after the build the pack's list shows the skin",
          driven["InstalledList.lines"] == "Jinx 1 黑帮狂花 金克丝",
          str(driven["InstalledList.lines"]))
    message = driven["message"] or ""
    check(name + ": closing message gives the time used",
          re.fullmatch(r"使用时间 [0-9]+(\.[0-9]+)?秒", message) is not None, message)
    check(name + ": message box is task-modal, ownerless, captioned, OK only, no icon",
          (driven["message_caption"], driven["message_owner"],
           driven["window_enabled_during_message"], driven["message_buttons"],
           driven["message_icons"]) == ("信息：", "none", "0", "1", "0"), str(driven.lines))
    check(name + ": button enabled again after the message",
          driven["MakePackButton.enabled"] == "1", str(driven.lines))
    check(name + ": program ends with status 0 when its window closes", driven["exit"] == "0",
          str(driven["exit"]))

    library = os.path.join(programs, b"Lzma.dll")
    with open(os.path.join(BUILD, "Lzma.dll"), "rb") as handle:
        built = handle.read()
    check(name + ": Lzma.dll released beside the program, not in the start folder",
          os.path.exists(library) and open(library, "rb").read() == built and
          not os.path.exists(os.path.join(root, "elsewhere", "Lzma.dll")))
    pack = os.path.join(game_on_disk, b"Game", b"skinbase.zip")
    entries = []
    origin = b""
    skin_file = "DATA/Characters/Jinx/Skins/Base/Jinx_Skin01.skn"
    if os.path.exists(pack):
        with open(pack, "rb") as file, zipfile.ZipFile(file) as archive:
            entries = sorted(n for n in archive.namelist() if not n.endswith("/"))
            if skin_file in entries:
                origin = archive.read(skin_file).split(b"\n")[0]
    check(name + ": pack holds the skin under the base names", entries == JINX_PACK,
          "missing %s, extra %s" % (sorted(set(JINX_PACK) - set(entries)),
                                    sorted(set(entries) - set(JINX_PACK))))
    if entries:
        check(name + ": pack files come from the skin's own archive",
              origin == b"skinpack demo Jinx.zip:DATA/Characters/Jinx/Skins/Skin01/Jinx_Skin01.skn",
              repr(origin))
    for shot, picture in [(bitmap, "window-%s.png"), (message_bitmap, "message-%s.png")]:
        png = os.path.join(BUILD, picture % locale)
        converted = os.path.exists(shot) and subprocess.run(
            ["convert", shot, png], capture_output=True).returncode == 0
        check(name + ": screenshot saved as " + os.path.basename(png),
              converted and os.path.exists(png))
    if locale == "zh_CN.UTF-8" and os.path.exists(os.path.join(BUILD, "window-%s.png" % locale)):
        shutil.copy(os.path.join(BUILD, "window-%s.png" % locale), os.path.join(BUILD, "window.png"))


def search_enter_and_remove(locale):
    """A second start: the folder of the last build is filled in; a skin picked
    from the search is built with Enter; the remove button takes Jinx out of
    the pack after a Yes."""
    name = "search and remove (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    forget_settings()
    pack = os.path.join(game_on_disk, b"Game", b"skinbase.zip")
    start = ["start %s|%s" % (windows_path(root), program_text), "wait_window"]
    first = Driven(os.path.join(root, "driver-first"), locale, start + [
        "set GameFolderEdit " + game_text, "click", "wait_message", "close"])
    check(name + ": a first build", first.status == 0 and os.path.exists(pack), str(first.lines))
    driven = Driven(os.path.join(root, "driver"), locale, start + [
        "get GameFolderEdit",
        "set SearchEdit 金克丝",
        "lines SkinList",
        "select SkinList 1",
        "get ChampionEdit",
        "get SkinNumberEdit",
        "get SkinNameLabel",
        "enter SkinNumberEdit",
        "wait_message",
        "lines InstalledList",
        "select InstalledList 0",
        "click RemoveButton",
        "answer yes",
        "wait_message",
        "lines InstalledList",
        "close",
    ])
    if not check(name + ": driver ran every action", driven.status == 0,
                 "status %d, saw %s" % (driven.status, driven.lines)):
        return
    check(name + ": the last game folder is remembered", driven["GameFolderEdit"] == game_text,
          str(driven["GameFolderEdit"]))
    check(name + ": the search finds the skins by Chinese name",
          driven["SkinList.lines"] == "Jinx 1 黑帮狂花 金克丝 | Jinx 2 神龙烈焰 金克丝",
          str(driven["SkinList.lines"]))
    check(name + ": a chosen line fills the boxes",
          (driven["ChampionEdit"], driven["SkinNumberEdit"], driven["SkinNameLabel"]) ==
          ("Jinx", "2", "神龙烈焰 金克丝"), str(driven.lines))
    check(name + ": Enter in a box builds the chosen skin",
          re.fullmatch(r"使用时间 [0-9]+(\.[0-9]+)?秒", driven["message"] or "") is not None and
          driven["InstalledList.lines"] == "Jinx 2 神龙烈焰 金克丝", str(driven.lines))
    check(name + ": removing asks first, naming the champion",
          driven["question"] == "从皮肤包里删除 金克丝 Jinx 的皮肤吗？", str(driven["question"]))
    messages = [line.partition("=")[2] for line in driven.lines if line.startswith("message=")]
    installed = [line.partition("=")[2] for line in driven.lines
                 if line.startswith("InstalledList.lines=")]
    check(name + ": Jinx is removed and the emptied pack with her",
          len(messages) == 2 and messages[1].startswith("已从皮肤包中删除 Jinx 的 ") and
          installed == ["Jinx 2 神龙烈焰 金克丝", ""] and not os.path.exists(pack),
          "%s %s exists=%s" % (messages, installed, os.path.exists(pack)))


def high_dpi(locale):
    """At 144 DPI the window and its controls are half as large again, and the
    texts still fit."""
    name = "window at 144 DPI (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    keys = [r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"]
    env = wine_env(locale)
    for key in keys:
        subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                        "144", "/f"], env=env, capture_output=True, timeout=120)
    bitmap = os.path.join(root, "window.bmp")
    try:
        driven = Driven(os.path.join(root, "driver"), locale, [
            "start %s|%s" % (windows_path(root), program_text), "wait_window", "layout",
            "set ChampionEdit 金克丝", "set SkinNumberEdit 1",
            "screenshot " + windows_path(bitmap), "close"])
    finally:
        for key in keys:
            subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                            "96", "/f"], env=env, capture_output=True, timeout=120)
    if not check(name + ": driver ran every action", driven.status == 0, str(driven.lines)):
        return
    check(name + ": outer size 930 x 660", driven["window_size"] == "930x660",
          str(driven["window_size"]))
    for control in LAYOUT:
        ok, seen = placed(driven, control, 1.5)
        check("%s: %s placed as laid out, scaled" % (name, control), ok, seen)
    png = os.path.join(BUILD, "window-144dpi.png")
    check(name + ": screenshot saved as window-144dpi.png", os.path.exists(bitmap) and
          subprocess.run(["convert", bitmap, png], capture_output=True).returncode == 0)


def built_files():
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", os.path.join(BUILD, "Lzma.dll")],
                          capture_output=True, text=True).stdout
    table = dump.split("[Ordinal/Name Pointer] Table", 1)[-1].split("\n\n", 1)[0]
    exports = re.findall(r"\]\s+(\S+)", table)
    check("Lzma.dll exports the three entry points by undecorated name",
          exports == ["SevenZip", "SevenZipClearOwnerWindow", "SevenZipSetOwnerWindowEx"],
          str(exports))
    system = {"advapi32.dll", "bcrypt.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "ole32.dll",
              "msvcrt.dll", "shell32.dll", "user32.dll"}
    for program in ["skinpack.exe", "Lzma.dll"]:
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", os.path.join(BUILD, program)],
                              capture_output=True, text=True).stdout
        needed = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        check(program + " needs only system DLLs", needed and needed <= system, str(needed))
    with open(os.path.join(BUILD, "skinpack.exe"), "rb") as handle:
        image = handle.read()
    with open(os.path.join(BUILD, "Lzma.dll"), "rb") as handle:
        library = handle.read()
    check("skinpack.exe carries Lzma.dll inside", library in image)
    check("skinpack.exe has its manifest (visual styles) and version resources",
          b"Microsoft.Windows.Common-Controls" in image and
          "FileVersion".encode("utf-16-le") in image)


def closed_during_build(locale):
    name = "closed during a build (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    driven = Driven(os.path.join(root, "driver"), locale, [
        "start %s|%s" % (windows_path(root), program_text),
        "wait_window",
        "set GameFolderEdit " + game_text,
        "click_and_close",
    ])
    check(name + ": the program ends with status 0", driven.status == 0 and driven["exit"] == "0",
          str(driven.lines))
    check(name + ": the pack is not written",
          not os.path.exists(os.path.join(game_on_disk, b"Game", b"skinbase.zip")))


def command_line_tool(locale):
    """--help is Chinese on Windows whatever the locale, with Windows paths,
    in GBK lines that fit an 80-column console."""
    done = subprocess.run(["wine", os.path.join(BUILD, "skinpack-cli.exe"), "--help"],
                          env=wine_env(locale), capture_output=True, timeout=120)
    text = done.stdout.decode("gbk", "replace")
    check("skinpack-cli.exe (%s): --help exits 0 with the usage" % locale,
          done.returncode == 0 and "--game-folder" in text,
          "status %d: %r" % (done.returncode, done.stdout[-300:]))
    lines = done.stdout.replace(b"\r", b"").split(b"\n")
    check("skinpack-cli.exe (%s): --help is Chinese with Windows paths" % locale,
          all(phrase in text for phrase in ["用法：skinpack-cli", "%TEMP%\\Characterskin",
                                            "E:\\Program Files\\英雄联盟\\\\\""]) and
          "$TMPDIR" not in text and "Linux" not in text and "\ufffd" not in text, text)
    check("skinpack-cli.exe (%s): --help fits 80 columns" % locale,
          max(len(line) for line in lines) < 80,
          str([line.decode("gbk", "replace") for line in lines if len(line) >= 80]))


def stripped(path):
    """Whether a Windows program or DLL holds no symbols and no debug sections."""
    objdump = "i686-w64-mingw32-objdump"
    # Its output names the file, spelt as it is on disk.
    headers = subprocess.run([objdump, "-h", path], capture_output=True)
    symbols = subprocess.run([objdump, "-t", path], capture_output=True)
    return (headers.returncode == 0 and symbols.returncode == 0 and b".debug" not in headers.stdout
            and not re.search(rb"^\[\s*\d+\]\(sec", symbols.stdout, re.M))


def run_batch(folder, name, lines, locale):
    """Runs the lines as a GBK batch file through cmd /c, as a player's
    cmd.exe would read them. Returns (status, output as text)."""
    path = os.path.join(folder, name + ".bat")
    with open(path, "wb") as handle:
        handle.write(("@echo off\r\n" + "\r\n".join(lines) +
                      "\r\nexit /b %ERRORLEVEL%\r\n").encode("gbk"))
    done = subprocess.run(["wine", "cmd", "/c", windows_path(path)], env=wine_env(locale),
                          capture_output=True, timeout=300)
    return done.returncode, (done.stdout + done.stderr).decode("gbk", "replace")


def guide_examples(package, locale):
    """Every command of 使用说明.txt, typed into cmd.exe as it stands there,
    with the game at its default place E:\\Program Files\\英雄联盟\\; and the
    cmd.exe quote trap answered with the two ways to write the folder, both of
    which work."""
    name = "使用说明.txt examples through cmd (%s)" % locale
    with zipfile.ZipFile(package) as archive:
        guide = archive.read("使用说明.txt").decode("gbk")
    examples = [re.split(r"\s{2,}", line.strip())[0] for line in guide.splitlines()
                if line.strip().startswith("skinpack-cli.exe --")]
    if not check(name + ": the guide shows a build, --list, --installed, --remove and --help",
                 len(examples) >= 5 and
                 all(any(option in example for example in examples)
                     for option in ["--skin", "--list", "--installed", "--remove", "--help"]),
                 str(examples)):
        return
    root, _, _, _, game_on_disk = fresh_setup(locale)
    on_disk, text_path = unpack(package, root, "皮肤包工具", locale)
    # Drive E: of the prefix is this run's: the default install folder.
    drive = os.path.join(root, "drive_e")
    os.makedirs(os.path.join(drive, "Program Files"))
    game = os.path.join(drive.encode(), b"Program Files", disk_name("英雄联盟", locale))
    os.rename(game_on_disk, game)
    pack = os.path.join(game, b"Game", b"skinbase.zip")
    link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", "e:")
    earlier = os.readlink(link) if os.path.islink(link) else None
    if earlier is not None:
        os.remove(link)
    os.symlink(drive, link)
    try:
        for number, example in enumerate(examples):
            status, output = run_batch(root, "example-%d" % number,
                                       ['cd /d "%s"' % text_path, example], locale)
            ok = status == 0
            if "--skin" in example:
                ok = ok and "使用时间" in output and os.path.exists(pack)
            elif "--list" in example or "--installed" in example:
                ok = ok and "Jinx 1 黑帮狂花 金克丝" in output
            elif "--remove" in example:
                ok = ok and "已从皮肤包中删除 Jinx" in output and not os.path.exists(pack)
            elif "--help" in example:
                ok = ok and "用法：" in output
            check(name + ": " + example, ok, "status %d: %r" % (status, output[-600:]))

        # A final "\" inside the quotes makes cmd's closing quote a literal one.
        folder = "E:\\Program Files\\英雄联盟"
        trap = 'skinpack-cli.exe --game-folder "%s\\" --champion Jinx --skin 1' % folder
        status, output = run_batch(root, "trap", ['cd /d "%s"' % text_path, trap], locale)
        doubled = '--game-folder "%s\\\\"' % folder
        outside = '--game-folder "%s"\\' % folder
        check(name + ": the quote trap is refused as a usage error showing both spellings",
              status == 64 and "引号" in output and doubled in output and outside in output and
              not os.path.exists(pack), "status %d: %r" % (status, output[-600:]))
        for label, spelling in [("doubled", doubled), ("outside", outside)]:
            status, output = run_batch(root, "spelt-" + label, [
                'cd /d "%s"' % text_path,
                "skinpack-cli.exe %s --champion Jinx --skin 1" % spelling], locale)
            check(name + ": the folder spelt " + spelling + " builds",
                  status == 0 and os.path.exists(pack), "status %d: %r" % (status, output[-600:]))
            if os.path.exists(pack):
                os.remove(pack)
    finally:
        os.remove(link)
        if earlier is not None:
            os.symlink(earlier, link)


def device_names_refused(locale):
    """An entry Windows would open as a device stops the build: the pack is
    not made, and the archiver's reason is shown."""
    name = "device name in an archive (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    archive = os.path.join(game_on_disk, b"Game", b"Jinx.zip")
    with open(archive, "r+b") as raw, zipfile.ZipFile(raw, "a") as handle:
        handle.writestr("DATA/Characters/Jinx/Skins/Skin01/CON.dds", b"not for the console")
    done = subprocess.run(["wine", os.path.join(BUILD, "skinpack-cli.exe"), "--game-folder",
                           game_text], env=wine_env(locale), capture_output=True, timeout=300)
    check(name + ": the build stops with status 3 and the reason",
          done.returncode == 3 and b"Windows device name" in done.stdout + done.stderr,
          "status %d: %r" % (done.returncode, (done.stdout + done.stderr)[-600:]))
    check(name + ": the pack is not written",
          not os.path.exists(os.path.join(game_on_disk, b"Game", b"skinbase.zip")))


def existing_library_kept(locale):
    name = "start-up (%s)" % locale
    root = os.path.join(WORK, "kept")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    shutil.copy(os.path.join(BUILD, "skinpack.exe"), root)
    stand_in = b"not the archiver library, and never to be replaced\r\n"
    with open(os.path.join(root, "Lzma.dll"), "wb") as handle:
        handle.write(stand_in)
    driven = Driven(os.path.join(root, "driver"), locale, [
        "start %s|%s" % (windows_path(root), windows_path(os.path.join(root, "skinpack.exe"))),
        "wait_window", "close"])
    check(name + ": program starts beside an existing Lzma.dll", driven.status == 0,
          str(driven.lines))
    with open(os.path.join(root, "Lzma.dll"), "rb") as handle:
        check(name + ": an existing Lzma.dll is not replaced", handle.read() == stand_in)


# ---- The release package and a program folder the user cannot write to ----

PACKAGE_FILES = ["SHA256SUMS", "skinpack-cli.exe", "skinpack.exe", "使用说明.txt"]


def cli(folder_on_disk, arguments, locale):
    """skinpack-cli.exe of that folder under Wine: (status, stdout as text).
    Arguments are given in the terminal's encoding, as a shell would; output
    into a pipe is the program's own GBK, whatever the locale."""
    encoding = "gbk" if locale.endswith("GBK") else "utf-8"
    done = subprocess.run(["wine", os.path.join(folder_on_disk, b"skinpack-cli.exe")] +
                          [argument.encode(encoding) for argument in arguments],
                          env=wine_env(locale), capture_output=True, timeout=300)
    return done.returncode, done.stdout.decode("gbk", "replace")


def window_starts(folder_on_disk, folder_text, locale, driver_folder):
    driven = Driven(driver_folder, locale, [
        "start %s|%s" % (folder_text, folder_text + "\\skinpack.exe"), "wait_window", "close"])
    return driven.status == 0 and driven["exit"] == "0", str(driven.lines)


def unpack(package, parent, folder_name, locale):
    """The package unzipped into parent/folder_name (a Chinese name, spelt on
    disk as Wine spells it under the locale). Returns (on disk, Windows text)."""
    on_disk = os.path.join(parent.encode(), disk_name(folder_name, locale))
    os.makedirs(on_disk)
    with zipfile.ZipFile(package) as archive:
        for name in archive.namelist():
            with open(os.path.join(on_disk, name.encode()), "wb") as handle:
                handle.write(archive.read(name))
    return on_disk, windows_path(parent) + "\\" + folder_name


def release_package(locale):
    """Returns the unpacked package folder for the read-only check, or None."""
    name = "release package (%s)" % locale
    done = subprocess.run([os.path.join(SOURCE, "scripts", "package-windows.sh"), "--no-build"],
                          capture_output=True, text=True, timeout=300)
    package = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
    if not check(name + ": scripts/package-windows.sh makes it", done.returncode == 0 and
                 os.path.exists(package), done.stderr[-2000:]):
        return None
    with open(os.path.join(BUILD, "version", "skinpack_version.h")) as handle:
        version = re.search(r'SKINPACK_VERSION_TEXT "(.*)"', handle.read()).group(1)
    check(name + ": named after the version the programs carry",
          os.path.basename(package) == "skinpack-%s-win32.zip" % version, package)
    with zipfile.ZipFile(package) as archive:
        names = sorted(archive.namelist())
        check(name + ": holds the two programs, 使用说明.txt and SHA256SUMS",
              names == sorted(PACKAGE_FILES), str(names))
        if names != sorted(PACKAGE_FILES):
            return None
        guide = archive.read("使用说明.txt")
        sums = archive.read("SHA256SUMS").decode()
        listed = {line.split("  ", 1)[1]: line.split("  ", 1)[0] for line in sums.splitlines()}
        check(name + ": SHA256SUMS matches every other file",
              listed == {n: hashlib.sha256(archive.read(n)).hexdigest()
                         for n in PACKAGE_FILES if n != "SHA256SUMS"}, sums)
    text = guide.decode("gbk", "replace")
    check(name + ": 使用说明.txt is GBK with CR LF and says what the user needs",
          guide.count(b"\n") == guide.count(b"\r\n") and "\ufffd" not in text and
          all(phrase in text for phrase in ["路径错误", "别逗 没这个皮肤", "使用时间",
                                            "备份", "skinbase.zip", "用户协议", version]),
          text[:300])

    root = os.path.join(WORK, "package-" + locale.split(".")[1].lower())
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    on_disk, text_path = unpack(package, root, "皮肤包工具", locale)
    with open(os.path.join(BUILD, "Lzma.dll"), "rb") as handle:
        library = os.path.join(root, "Lzma.dll")
        with open(library, "wb") as copy:
            copy.write(handle.read())
    unstripped = [path for path in [os.path.join(on_disk, b"skinpack.exe"),
                                    os.path.join(on_disk, b"skinpack-cli.exe"), library.encode()]
                  if not stripped(path)]
    check(name + ": the programs and the Lzma.dll they carry are stripped", not unstripped,
          str(unstripped))
    status, output = cli(on_disk, ["--version"], locale)
    check(name + ": skinpack-cli.exe --version prints the version",
          status == 0 and output.strip() == version, "%d %r" % (status, output))
    status, output = cli(on_disk, ["--list", "金克丝"], locale)
    check(name + ": skinpack-cli.exe --list finds the skins by Chinese name",
          status == 0 and output.replace("\r", "") == "Jinx 1 黑帮狂花 金克丝\nJinx 2 神龙烈焰 金克丝\n",
          "%d %r" % (status, output))
    started, seen = window_starts(on_disk, text_path, locale, os.path.join(root, "driver"))
    check(name + ": skinpack.exe starts from the unpacked folder", started, seen)
    return package


def read_only_program_folder(package, locale):
    """Unpacked where the user may not write: Lzma.dll goes to the user's own
    folder and the programs still work; the folder is left as it was."""
    name = "read-only program folder (%s)" % locale
    root, _, _, game_text, game_on_disk = fresh_setup(locale)
    on_disk, text_path = unpack(package, root, "只读程序", locale)
    # Whatever an earlier run left in the user's folder of this throwaway
    # prefix goes first, so the copy found afterwards is this run's.
    per_user = [os.path.join(folder, "skinpack")
                for folder, _, _ in os.walk(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users"))
                if folder.endswith(os.path.join("Local Settings", "Application Data")) or
                folder.endswith(os.path.join("AppData", "Local"))]
    for folder in per_user:
        if folder.startswith(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")):
            shutil.rmtree(folder, ignore_errors=True)
    # As root, permissions do not stop a write: the folder is made immutable.
    as_root = os.geteuid() == 0
    locked = subprocess.run(["chattr", "+i", on_disk] if as_root else ["chmod", "a-w", on_disk],
                            capture_output=True).returncode == 0
    try:
        probe = os.path.join(on_disk, b"probe")
        try:
            open(probe, "wb").close()
            os.remove(probe)
            writable = True
        except OSError:
            writable = False
        if not check(name + ": the folder cannot be written to", locked and not writable,
                     "chattr/chmod failed or had no effect"):
            return
        status, output = cli(on_disk, ["--game-folder", game_text, "--champion", "Jinx",
                                       "--skin", "1"], locale)
        check(name + ": skinpack-cli.exe builds the pack", status == 0 and
              os.path.exists(os.path.join(game_on_disk, b"Game", b"skinbase.zip")),
              "%d %r" % (status, output[-500:]))
        status, output = cli(on_disk, ["--game-folder", game_text, "--installed"], locale)
        check(name + ": --installed names the skin in the pack",
              status == 0 and output.replace("\r", "") == "Jinx 1 黑帮狂花 金克丝\n",
              "%d %r" % (status, output))
        status, output = cli(on_disk, ["--game-folder", game_text, "--check"], locale)
        check(name + ": --check finds the skin's record current", status == 0 and
              output.replace("\r", "") == "皮肤包里的皮肤都是按当前的游戏文件制作的\n",
              "%d %r" % (status, output))
        status, output = cli(on_disk, ["--game-folder", game_text, "--remove", "--champion",
                                       "Jinx"], locale)
        check(name + ": --remove of the only champion removes the pack", status == 0 and
              not os.path.exists(os.path.join(game_on_disk, b"Game", b"skinbase.zip")),
              "%d %r" % (status, output))
        started, seen = window_starts(on_disk, text_path, locale, os.path.join(root, "driver"))
        check(name + ": skinpack.exe starts", started, seen)
        check(name + ": nothing was written beside the programs",
              sorted(os.listdir(on_disk)) == sorted(n.encode() for n in PACKAGE_FILES),
              str(os.listdir(on_disk)))
        with open(os.path.join(BUILD, "Lzma.dll"), "rb") as handle:
            built = handle.read()
        copies = [os.path.join(folder, "Lzma.dll") for folder in per_user
                  if os.path.exists(os.path.join(folder, "Lzma.dll"))]
        if not copies:
            copies = [os.path.join(folder, "Lzma.dll") for folder, _, files in
                      os.walk(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users"))
                      if "Lzma.dll" in files and folder.endswith("skinpack")]
        check(name + ": Lzma.dll is in %LOCALAPPDATA%\\skinpack\\",
              len(copies) == 1 and open(copies[0], "rb").read() == built, str(copies))
    finally:
        subprocess.run(["chattr", "-i", on_disk] if as_root else ["chmod", "u+w", on_disk],
                       capture_output=True)


# ---- What a player reads when a build or removal fails ----

def pack_state(game_on_disk):
    """The pack's bytes' digest and every file beside it named after it."""
    game = os.path.join(game_on_disk, b"Game")
    with open(os.path.join(game, b"skinbase.zip"), "rb") as handle:
        digest = hashlib.sha256(handle.read()).hexdigest()
    return digest, sorted(name for name in os.listdir(game) if name.startswith(b"skinbase.zip"))


def cli_run(arguments, locale):
    """skinpack-cli.exe of the build under Wine: (status, output as text)."""
    done = subprocess.run(["wine", os.path.join(BUILD, "skinpack-cli.exe")] + arguments,
                          env=wine_env(locale), capture_output=True, timeout=300)
    return done.returncode, (done.stdout + done.stderr).decode("gbk", "replace")


def failures_explained(locale):
    """Each cause the player can act on: its Chinese words, status 3, the old
    pack byte for byte and nothing partial beside it. Both Wine processes of
    the held-pack cases share one wineserver (this WINEPREFIX and TMPDIR)."""
    name = "failures explained (%s)" % locale
    root, programs, program_text, game_text, game_on_disk = fresh_setup(locale)
    status, output = cli_run(["--game-folder", game_text], locale)
    if not check(name + ": a first pack is made", status == 0, output[-400:]):
        return
    before = pack_state(game_on_disk)
    pack_text = game_text + "Game\\skinbase.zip"

    def unchanged(case, status, output, words):
        ok = status == 3 and all(word in output for word in words)
        check("%s: %s says %s, status 3" % (name, case, " ".join(words)), ok,
              "status %d: %s" % (status, output[-500:]))
        check("%s: %s leaves the pack as it was" % (name, case), pack_state(game_on_disk) == before,
              str(pack_state(game_on_disk)))

    for sharing in ["read", "readwrite"]:
        ready = os.path.join(root, "held-" + sharing)
        holder = subprocess.Popen(
            ["wine", os.path.join(BUILD, "file_holder.exe"), pack_text, sharing,
             windows_path(ready)], env=wine_env(locale), stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(600):
                if os.path.exists(ready) or holder.poll() is not None:
                    break
                time.sleep(0.1)
            if not check("%s: the pack is held open (%s)" % (name, sharing), os.path.exists(ready)):
                continue
            status, output = cli_run(["--game-folder", game_text, "--champion", "Annie"], locale)
            unchanged("a build on a pack held (share %s)" % sharing, status, output,
                      ["被占用", "关闭游戏"])
            status, output = cli_run(["--game-folder", game_text, "--remove", "--champion",
                                      "Jinx"], locale)
            unchanged("a removal from a pack held (share %s)" % sharing, status, output,
                      ["被占用", "关闭游戏"])
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)

    pack = os.path.join(game_on_disk, b"Game", b"skinbase.zip")
    os.chmod(pack, 0o444)  # Wine shows a file no one may write as read-only
    status, output = cli_run(["--game-folder", game_text, "--champion", "Annie"], locale)
    unchanged("a build on a read-only pack", status, output, ["只读", "skinbase.zip"])
    status, output = cli_run(["--game-folder", game_text, "--remove", "--champion", "Jinx"],
                             locale)
    unchanged("a removal from a read-only pack", status, output, ["只读", "skinbase.zip"])
    os.chmod(pack, 0o644)

    # The temp folder is gone: cmd passes its own TEMP and TMP to the program
    # (Wine takes them from the registry, not from its own environment). The
    # game folder is the current one, so the line holds no Chinese text.
    missing = windows_path(os.path.join(root, "no-such-temp"))
    done = subprocess.run(
        ["wine", "cmd", "/c", "set TEMP=%s&& set TMP=%s&& %s --game-folder .\\ --champion Annie"
         % (missing, missing, windows_path(os.path.join(BUILD, "skinpack-cli.exe")))],
        env=wine_env(locale), cwd=game_on_disk, capture_output=True, timeout=300)
    unchanged("a build without its temp folder", done.returncode,
              (done.stdout + done.stderr).decode("gbk", "replace"), ["TEMP", "no-such-temp"])

    archive = os.path.join(game_on_disk, b"Game", b"Jinx.zip")
    with open(archive, "rb") as handle:
        whole = handle.read()
    with open(archive, "wb") as handle:
        handle.write(whole[: len(whole) // 2])
    status, output = cli_run(["--game-folder", game_text, "--champion", "Jinx"], locale)
    unchanged("a build from a damaged archive", status, output, ["损坏", "Jinx.zip", "修复"])


def main():
    started = time.time()
    os.makedirs(WORK, exist_ok=True)
    built_files()
    run_unit_tests()
    for locale in LOCALES:
        window_and_pack(locale)
    for locale in ["zh_CN.UTF-8", "en_US.UTF-8"]:
        search_enter_and_remove(locale)
    high_dpi("zh_CN.UTF-8")
    existing_library_kept("zh_CN.GBK")
    closed_during_build("en_US.UTF-8")
    command_line_tool("en_US.UTF-8")
    device_names_refused("en_US.UTF-8")
    failures_explained("zh_CN.UTF-8")
    # The release package, unpacked into folders with Chinese names.
    package = release_package("zh_CN.GBK")
    if package:
        read_only_program_folder(package, "en_US.UTF-8")
        guide_examples(package, "zh_CN.UTF-8")
    passed = sum(1 for _, ok in results if ok)
    failed = len(results) - passed
    print("Windows tests took %.0f s" % (time.time() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
