#!/usr/bin/env python3
"""Writes a small synthetic game install for trying and testing skinpack.

    make-demo-install.py PARENT            -> PARENT/英雄联盟/ (a few MB)
    make-demo-install.py --bench PARENT    -> PARENT/英雄联盟/ (several hundred MB)
    make-demo-install.py --many-files N PARENT
                                           -> Jinx skin 1 with N more small files,
                                              in folders of 1,000
    make-demo-install.py --update PARENT   -> a game update of PARENT/英雄联盟/:
                                              newer Jinx.zip and CharacterSkins3.zip

The install has the layout skinpack reads: Game/Characters.zip, the champions'
own archives, numbered and unnumbered CharacterSkins*.zip and
CharacterTextures*.zip, Game/ZipContentsHints.txt, and loose sound banks. Every
byte is synthetic and the output is the same on every run. Each file starts
with a line naming where it came from ("skinpack demo <archive>:<name>"), so a
pack can be checked file by file.

The update (--update, on an install made before) writes a newer version of
Jinx.zip and CharacterSkins3.zip, an hour newer than the old ones: in Jinx.zip
skin 2's texture has new bytes, a particle file of skin 2 is gone and another
one is new; in CharacterSkins3.zip Zyra's particle file has new bytes. Files
with new bytes name the update in their first line ("skinpack demo
Jinx.zip (update):..."). Every other file of the install stays as it was.

Champions and the routes they take through the pack build:
  Jinx     own archive Jinx.zip, companion JinxMine, particles, SFX and VO banks
  Zyra     no own archive, numbered archives from the hints, no companion
  Annie    hints, companion AnnieTibbers, an SFX events bank without its audio bank
  Rammus   hints, the companion value "RammusDBC,RammusPB": two units
  Xerath   no hints row, companions "AscXerath,XerathArcaneBarrageLauncher"
  Aatrox, Azir, Lucian, Yasuo   own archives
"""

import argparse
import hashlib
import os
import random
import shutil
import sys
import zipfile

INSTALL_NAME = "英雄联盟"
DATE_TIME = (2015, 6, 1, 12, 0, 0)
POOL_SIZE = 4 << 20


def make_pool():
    """A block of semi-compressible bytes (about 2:1 with deflate)."""
    rng = random.Random(20150601)
    parts = []
    total = 0
    while total < POOL_SIZE:
        if rng.random() < 0.5:
            chunk = rng.randbytes(rng.randint(32, 512))
        else:
            chunk = (b"%08x;" % rng.getrandbits(32)) * rng.randint(4, 60)
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:POOL_SIZE]


POOL = make_pool()


def content(origin, name, size):
    header = ("skinpack demo %s:%s\n" % (origin, name)).encode("utf-8")
    digest = hashlib.sha256(header).digest()
    data = bytearray(header)
    offset = int.from_bytes(digest[:4], "little") % POOL_SIZE
    while len(data) < size:
        piece = POOL[offset:offset + size - len(data)]
        data += piece
        offset = 0
    return bytes(data)


def size_of(name, scale):
    """A plausible size for a game file of this kind, deterministic per name."""
    base = {
        ".skn": 80_000, ".skl": 20_000, ".dds": 120_000, ".anm": 40_000,
        ".troybin": 3_000, ".inibin": 2_000, ".bnk": 60_000, ".wpk": 150_000,
    }.get(os.path.splitext(name)[1].lower(), 20_000)
    jitter = int.from_bytes(hashlib.sha256(name.encode()).digest()[:2], "little") % 1000
    return (base + jitter * base // 2000) * scale


class Archives:
    """Collects entries per archive, then writes each archive once."""

    def __init__(self, scale):
        self.scale = scale
        self.entries = {}

    def add(self, archive, name, size=None):
        self.entries.setdefault(archive, []).append(
            [name, size if size is not None else size_of(name, self.scale), archive])

    def update(self):
        """The demo game update: changes to UPDATED_ARCHIVES' entries."""
        def find(archive, name):
            return next(e for e in self.entries[archive] if e[0] == name)
        find("Jinx.zip", skin("Jinx", 2) + "Jinx_Skin02_TX_CM.dds")[2] = "Jinx.zip (update)"
        self.entries["Jinx.zip"].remove(
            find("Jinx.zip", skin("Jinx", 2) + "Particles/Jinx_Skin02_R_Tar.troybin"))
        self.add("Jinx.zip", skin("Jinx", 2) + "Particles/Jinx_Skin02_E_Flame.troybin")
        find("CharacterSkins3.zip",
             skin("Zyra", 1) + "Particles/Zyra_Skin01_E_Seed.troybin")[2] = \
            "CharacterSkins3.zip (update)"

    def write(self, game_folder, directory_entries, only=None):
        for archive, files in sorted(self.entries.items()):
            if only is not None and archive not in only:
                continue
            path = os.path.join(game_folder, archive)
            with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zf:
                written_dirs = set()
                for name, size, origin in files:
                    if archive in directory_entries:
                        parts = name.replace("\\", "/").split("/")[:-1]
                        for depth in range(1, len(parts) + 1):
                            folder = "/".join(parts[:depth]) + "/"
                            if folder not in written_dirs:
                                written_dirs.add(folder)
                                info = zipfile.ZipInfo(folder, DATE_TIME)
                                info.external_attr = (0o40755 << 16) | 0x10
                                zf.writestr(info, b"")
                    info = zipfile.ZipInfo(name, DATE_TIME)
                    info.compress_type = zipfile.ZIP_DEFLATED
                    info.external_attr = 0o644 << 16
                    zf.writestr(info, content(origin, name, size), compresslevel=1)


def skin(unit, n):
    return "DATA/Characters/%s/Skins/Skin0%d/" % (unit, n)


def add_model(archives, archive, unit, n):
    folder = skin(unit, n)
    archives.add(archive, folder + "%s_Skin0%d.skn" % (unit, n))
    archives.add(archive, folder + "%s_Skin0%d.skl" % (unit, n))


def add_main_files(archives, champion, n):
    """What Characters.zip holds of a champion's skin: inibin and loading screen."""
    folder = skin(champion, n)
    archives.add("Characters.zip", folder + "Skin0%d.inibin" % n)
    archives.add("Characters.zip", folder + "%sloadscreen_%d.dds" % (champion, n))


def add_own_archive_skin(archives, champion, n):
    archive = champion + ".zip"
    folder = skin(champion, n)
    add_model(archives, archive, champion, n)
    archives.add(archive, folder + "%s_Skin0%d_TX_CM.dds" % (champion, n))
    archives.add(archive, folder + "Animations/%s_Skin0%d_Idle1.anm" % (champion, n))
    archives.add(archive, folder + "Animations/%s_Skin0%d_Run.anm" % (champion, n))
    archives.add(archive, folder + "Particles/%s_Skin0%d_Q_Mis.troybin" % (champion, n))
    archives.add(archive, folder + "Particles/%s_Skin0%d_R_Tar.troybin" % (champion, n))
    archives.add(archive,
                 folder + "Particles/%s_skin0%d_recall_start_sound.troybin" % (champion, n))
    # Lower case: not renamed, the rename matches "Skin0N" exactly.
    archives.add(archive, folder + "Particles/%s_skin0%d_w_beam.troybin" % (champion.lower(), n))
    # Not a .troybin: never renamed.
    archives.add(archive, folder + "Particles/%s_Skin0%d_Q_Glow.dds" % (champion, n))
    add_main_files(archives, champion, n)


def add_bench_bulk(archives, scale):
    """Bulk for the benchmark: many other champions' skins in the big archives."""
    for index in range(scale * 60):
        unit = "Filler%03d" % index
        for n in range(1, 7):
            archive = ("Characters.zip", "CharacterSkins5.zip", "CharacterTextures5.zip")[n % 3]
            folder = skin(unit, n)
            for part in range(8):
                archives.add(archive, folder + "%s_Skin0%d_part%d.dds" % (unit, n, part),
                             size=200_000)


def add_many_files(archives, count):
    """Many small files in Jinx skin 1, 1,000 to a folder, as a large mod might hold."""
    for index in range(count):
        name = skin("Jinx", 1) + "Pieces%03d/Jinx_Skin01_Piece%06d.dds" % (index // 1000, index)
        archives.add("Jinx.zip", name, size=200 + index * 7919 % 1800)


# The archives a game update brings in a newer version (Archives.update).
UPDATED_ARCHIVES = ("Jinx.zip", "CharacterSkins3.zip")


def build(parent, bench, many_files=0, update=False):
    scale = 1
    install = os.path.join(parent, INSTALL_NAME)
    game = os.path.join(install, "Game")
    if update:
        if not os.path.isdir(game):
            sys.exit("make-demo-install: no install to update in %s" % parent)
    else:
        if os.path.exists(install):
            shutil.rmtree(install)
        os.makedirs(game)
    archives = Archives(scale)

    # Jinx: own archive, companion JinxMine, two skins.
    for n in (1, 2):
        add_own_archive_skin(archives, "Jinx", n)
        add_model(archives, "Characters.zip", "JinxMine", n)
        archives.add("Characters.zip", skin("JinxMine", n) + "Skin0%d.inibin" % n)
        archives.add("CharacterSkins2.zip", skin("JinxMine", n) + "JinxMine_Skin0%d_Trap.skn" % n)
        archives.add("CharacterTextures1.zip",
                     skin("JinxMine", n) + "JinxMine_Skin0%d_TX_CM.dds" % n)
    # A name written with backslashes, as some tools store them.
    archives.add("Characters.zip", "DATA\\Characters\\Jinx\\Skins\\Skin01\\Jinx_Skin01_Zap.dds")
    archives.add("Characters.zip", "DATA/Characters/Jinx/Skins/Base/Jinx_Base.skn")
    archives.add("Jinx.zip", "DATA/Characters/Jinx/Skins/Base/Jinx_Base_TX_CM.dds")

    # Zyra: the hints route, no companion.
    add_model(archives, "CharacterSkins3.zip", "Zyra", 1)
    archives.add("CharacterSkins3.zip", skin("Zyra", 1) + "Particles/Zyra_Skin01_E_Seed.troybin")
    archives.add("CharacterTextures2.zip", skin("Zyra", 1) + "Zyra_Skin01_TX_CM.dds")
    add_main_files(archives, "Zyra", 1)

    # Annie: the hints route with its companion AnnieTibbers.
    add_model(archives, "CharacterSkins.zip", "Annie", 1)
    archives.add("CharacterTextures1.zip", skin("Annie", 1) + "Annie_Skin01_TX_CM.dds")
    archives.add("Characters.zip", skin("Annie", 1) + "Particles/Annie_Skin01_Q_Fire.troybin")
    add_main_files(archives, "Annie", 1)
    add_model(archives, "CharacterSkins1.zip", "AnnieTibbers", 1)
    archives.add("CharacterTextures.zip", skin("AnnieTibbers", 1) + "AnnieTibbers_Skin01_TX_CM.dds")
    archives.add("Characters.zip", skin("AnnieTibbers", 1) + "Skin01.inibin")

    # Rammus: the companion value names two units at once.
    add_model(archives, "CharacterSkins.zip", "Rammus", 1)
    archives.add("CharacterTextures2.zip", skin("Rammus", 1) + "Rammus_Skin01_TX_CM.dds")
    add_main_files(archives, "Rammus", 1)
    for unit in ("RammusDBC", "RammusPB"):
        add_model(archives, "CharacterSkins.zip", unit, 1)
        archives.add("Characters.zip", skin(unit, 1) + "Skin01.inibin")

    # Xerath: no hints row (the unnumbered archives), two companion units.
    add_model(archives, "CharacterSkins.zip", "Xerath", 1)
    add_main_files(archives, "Xerath", 1)
    add_model(archives, "CharacterSkins.zip", "AscXerath", 1)
    archives.add("Characters.zip", skin("AscXerath", 1) + "Skin01.inibin")
    archives.add("CharacterTextures.zip",
                 skin("XerathArcaneBarrageLauncher", 1) + "XerathArcaneBarrageLauncher_Skin01_TX_CM.dds")

    # The other champions with an archive of their own.
    for champion in ("Aatrox", "Azir", "Lucian", "Yasuo"):
        add_own_archive_skin(archives, champion, 1)

    if bench:
        # The benchmark's skin: about 100 MB of Jinx skin 1 files (a pack of about 50 MB).
        for part in range(200):
            archives.add("Jinx.zip", skin("Jinx", 1) + "Jinx_Skin01_Detail%03d.dds" % part,
                         size=400_000)
            archives.add("Characters.zip",
                         skin("Jinx", 1) + "Particles/Jinx_Skin01_Fx%03d.troybin" % part,
                         size=100_000)
        add_bench_bulk(archives, 1)
    if many_files:
        add_many_files(archives, many_files)

    if update:
        archives.update()
        times = {a: os.stat(os.path.join(game, a)).st_mtime for a in UPDATED_ARCHIVES}
        archives.write(game, {"Characters.zip", "CharacterSkins.zip"}, only=UPDATED_ARCHIVES)
        for archive, old in times.items():
            newer = old + 3600
            os.utime(os.path.join(game, archive), (newer, newer))
        return install
    archives.write(game, directory_entries={"Characters.zip", "CharacterSkins.zip"})

    # The hints: which numbered archive holds which unit (0: the unnumbered one).
    # Every number is followed by a blank, as the game writes them.
    hints = ("# " + INSTALL_NAME + " zip contents\r\n"
             "CharacterSkins:\r\n"
             "Aatrox,0 Annie,0 AnnieTibbers,1 JinxMine,2 Rammus,0 Zyra,3 \r\n"
             "CharacterTextures:\r\n"
             "Aatrox,0 Annie,1 AnnieTibbers,0 JinxMine,1 Rammus,2 Zyra,2 \r\n")
    with open(os.path.join(game, "ZipContentsHints.txt"), "wb") as f:
        f.write(hints.encode("gbk"))

    # Loose sound banks.
    sounds = os.path.join(game, "DATA", "Sounds", "Wwise")

    def bank(kind, champion, n, suffix):
        folder = os.path.join(sounds, *kind.split("/"), "Characters", champion, "Skins",
                              "Skin0%d" % n)
        os.makedirs(folder, exist_ok=True)
        name = "%s_Skin0%d%s" % (champion, n, suffix)
        relative = "Game/DATA/Sounds/Wwise/%s/Characters/%s/Skins/Skin0%d/%s" % (
            kind, champion, n, name)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content("loose", relative, size_of(name, scale)))

    for n in (1, 2):
        bank("SFX", "Jinx", n, "_SFX_audio.bnk")
        bank("SFX", "Jinx", n, "_SFX_events.bnk")
        bank("VO/zh_CN", "Jinx", n, "_VO_audio.bnk")
        bank("VO/zh_CN", "Jinx", n, "_VO_events.bnk")
        bank("VO/zh_CN", "Jinx", n, "_VO_audio.wpk")
    bank("SFX", "Zyra", 1, "_SFX_audio.bnk")
    bank("SFX", "Zyra", 1, "_SFX_events.bnk")
    # Annie's SFX audio bank is missing: its events bank alone is not copied.
    bank("SFX", "Annie", 1, "_SFX_events.bnk")
    bank("VO/zh_CN", "Annie", 1, "_VO_audio.bnk")
    bank("VO/zh_CN", "Annie", 1, "_VO_events.bnk")
    bank("VO/zh_CN", "Annie", 1, "_VO_audio.wpk")
    return install


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("parent", help="folder in which the install folder is made")
    parser.add_argument("--bench", action="store_true",
                        help="a large install for the pack benchmark")
    parser.add_argument("--many-files", type=int, default=0, metavar="N",
                        help="N more small files in Jinx skin 1 (pack benchmark at scale)")
    parser.add_argument("--update", action="store_true",
                        help="update an install made before, as a game update would")
    args = parser.parse_args()
    install = build(args.parent, args.bench, args.many_files, args.update)
    print(install)


if __name__ == "__main__":
    sys.exit(main())
