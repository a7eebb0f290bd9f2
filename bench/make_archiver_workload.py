#!/usr/bin/env python3
"""Writes the archiver benchmark's workload, the same bytes on every run.

  game.zip  a game archive of >= 500 MB and >= 50,000 entries laid out as the
            game lays its archives out: DATA/Characters/<Champion>/ with an
            inibin, Animations/ and Skins/Base, Skins/Skin01..Skin06.
  source/   a folder of about 2,000 files and 50 MB of semi-compressible data,
            laid out as the pack builder's work folder.
  game64.zip  an archive of 100,000 entries (zip64): Jinx's skin folders among
            many small ones.

Usage: make_archiver_workload.py WORK_FOLDER
Parts already present with the current layout version are kept.
"""
import os
import random
import shutil
import sys
import zipfile

LAYOUT_VERSION = "1"
CHAMPION_COUNT = 136
SKINS_PER_CHAMPION = 6
FIXED_TIME = (2015, 6, 1, 12, 0, 0)

# A few real names first, so that the extracted folder looks familiar; the rest
# are numbered.
NAMED_CHAMPIONS = ["Jinx", "Aatrox", "Azir", "Lucian", "Yasuo", "Annie", "Rammus", "Teemo"]


def champions():
    names = list(NAMED_CHAMPIONS)
    number = 1
    while len(names) < CHAMPION_COUNT:
        names.append("Champion%03d" % number)
        number += 1
    return names


# Byte tables that squeeze random bytes into a smaller alphabet: the fewer the
# symbols, the better deflate does. Textures land near 60-70 % of their size.
def alphabet_table(symbols):
    return bytes((i % symbols) * (256 // symbols) for i in range(256))


TEXTURE_TABLE = alphabet_table(24)
MESH_TABLE = alphabet_table(48)
ANIMATION_TABLE = alphabet_table(40)


def semi_compressible(rng, size, table):
    """Random bytes over a small alphabet, with runs of a repeated block now and
    then, as images and meshes have."""
    data = bytearray(rng.randbytes(size).translate(table))
    block = rng.randbytes(64)
    position = 0
    while position < size:
        position += rng.randrange(2048, 16384)
        run = rng.randrange(64, 1024)
        end = min(size, position + run)
        data[position:end] = (block * (run // 64 + 1))[: end - position]
        position = end
    return bytes(data)


def text_like(rng, size):
    """Key/value text in the manner of the game's particle and inibin files."""
    keys = [b"emitter", b"texture", b"lifetime", b"rate", b"color", b"scale", b"blend", b"rotate"]
    lines = []
    length = 0
    while length < size:
        line = b"%s%d=%d.%03d\r\n" % (rng.choice(keys), rng.randrange(40), rng.randrange(1000),
                                      rng.randrange(1000))
        lines.append(line)
        length += len(line)
    return b"".join(lines)[:size]


def skin_files(rng, champion, skin):
    """(name, bytes) of one skin folder: mesh, skeleton, textures, particles."""
    lower = champion.lower()
    tag = "Base" if skin == "Base" else skin
    yield "%s_%s.skn" % (champion, tag), semi_compressible(rng, rng.randrange(90_000, 220_000),
                                                           MESH_TABLE)
    yield "%s_%s.skl" % (champion, tag), semi_compressible(rng, rng.randrange(10_000, 30_000),
                                                           MESH_TABLE)
    yield "%s_%s.inibin" % (champion, tag), text_like(rng, rng.randrange(1_000, 4_000))
    yield "%sLoadScreen_%s.dds" % (champion, tag[-1] if skin != "Base" else "0"), \
        semi_compressible(rng, rng.randrange(80_000, 140_000), TEXTURE_TABLE)
    for index in range(10):
        yield "%s_%s_TX_%02d.dds" % (champion, tag, index), semi_compressible(
            rng, rng.randrange(20_000, 60_000), TEXTURE_TABLE)
    for index in range(40):
        yield "%s_%s_%02d.troybin" % (lower, tag.lower(), index), text_like(
            rng, rng.randrange(1_000, 5_000))


def write_game_archive(path):
    rng = random.Random(20150601)
    partial = path + ".part"
    count = 0
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=1,
                         allowZip64=True) as archive:
        def add(name, data, stored=False):
            nonlocal count
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=1)
            count += 1

        for champion in champions():
            folder = "DATA/Characters/%s" % champion
            add("%s/%s.inibin" % (folder, champion), text_like(rng, 2_000))
            for index in range(24):
                add("%s/Animations/%s_anim%02d.anm" % (folder, champion, index),
                    semi_compressible(rng, rng.randrange(15_000, 45_000), ANIMATION_TABLE))
            for skin in ["Base"] + ["Skin%02d" % n for n in range(1, SKINS_PER_CHAMPION + 1)]:
                for name, data in skin_files(rng, champion, skin):
                    # Some loading-screen pictures are stored, as in the game.
                    add("%s/Skins/%s/%s" % (folder, skin, name), data,
                        stored=name.endswith(".dds") and "LoadScreen" in name)
    os.replace(partial, path)
    return count


def write_zip64_archive(path, total=100_000):
    rng = random.Random(20150602)
    partial = path + ".part"
    count = 0
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=1,
                         allowZip64=True) as archive:
        def add(name, data):
            nonlocal count
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=1)
            count += 1

        for skin in ["Base", "Skin01", "Skin02"]:
            for name, data in skin_files(rng, "Jinx", skin):
                add("DATA/Characters/Jinx/Skins/%s/%s" % (skin, name), data)
        index = 0
        while count < total:
            unit = "Unit%03d" % (index // 500)
            add("DATA/Characters/%s/Skins/Skin%02d/%s_%06d.troybin" % (unit, index % 7, unit, index),
                text_like(rng, 200 + index * 7919 % 600))
            index += 1
    os.replace(partial, path)
    return count


def write_source_folder(path):
    rng = random.Random(20150602)
    partial = path + ".part"
    shutil.rmtree(partial, ignore_errors=True)
    files = 0
    total = 0

    def put(relative, data):
        nonlocal files, total
        target = os.path.join(partial, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(data)
        files += 1
        total += len(data)

    put("Skin.txt", text_like(rng, 69))
    for unit in ["Jinx", "JinxMine", "Champion001", "Champion002"]:
        base = "DATA/Characters/%s/Skins/Base" % unit
        for index in range(500):
            kind = index % 4
            if kind == 0:
                data = semi_compressible(rng, rng.randrange(20_000, 60_000), TEXTURE_TABLE)
                name = "%s_TX_%03d.dds" % (unit, index)
            elif kind == 1:
                data = text_like(rng, rng.randrange(1_000, 6_000))
                name = "%s_%03d.troybin" % (unit.lower(), index)
            elif kind == 2:
                data = semi_compressible(rng, rng.randrange(10_000, 40_000), MESH_TABLE)
                name = "%s_%03d.skl" % (unit, index)
            else:
                data = semi_compressible(rng, rng.randrange(5_000, 30_000), ANIMATION_TABLE)
                name = "Animations/%s_%03d.anm" % (unit, index)
            put("%s/%s" % (base, name), data)
    # Sound banks: few, large, poorly compressible.
    for index in range(20):
        put("DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/Jinx_Base_SFX_%02d.bnk" % index,
            semi_compressible(rng, rng.randrange(300_000, 900_000), alphabet_table(200)))
    os.replace(partial, path)
    return files, total


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    stamp = os.path.join(work, "layout-version")
    if not os.path.exists(stamp) or open(stamp).read().strip() != LAYOUT_VERSION:
        for stale in ["game.zip", "source"]:
            target = os.path.join(work, stale)
            if os.path.isdir(target):
                shutil.rmtree(target)
            elif os.path.exists(target):
                os.remove(target)
        with open(stamp, "w") as out:
            out.write(LAYOUT_VERSION + "\n")
    archive = os.path.join(work, "game.zip")
    if not os.path.exists(archive):
        print("workload: writing %s ..." % archive, flush=True)
        count = write_game_archive(archive)
        print("workload: %d entries, %d bytes" % (count, os.path.getsize(archive)), flush=True)
    archive64 = os.path.join(work, "game64.zip")
    if not os.path.exists(archive64):
        print("workload: writing %s ..." % archive64, flush=True)
        count = write_zip64_archive(archive64)
        print("workload: %d entries, %d bytes" % (count, os.path.getsize(archive64)), flush=True)
    source = os.path.join(work, "source")
    if not os.path.isdir(source):
        print("workload: writing %s ..." % source, flush=True)
        files, total = write_source_folder(source)
        print("workload: %d files, %d bytes" % (files, total), flush=True)


if __name__ == "__main__":
    main()
