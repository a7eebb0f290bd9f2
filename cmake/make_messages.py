#!/usr/bin/env python3
"""Turns the message catalogue (UTF-8) into base/messages.h (GBK constants).

The catalogue, one message a line:
    # what the message is for (kept as the constant's comment)
    kName = text            the text runs to the end of the line, as it stands
    kName = "text "         quotes keep spaces at the ends; nothing inside is escaped
    kName =                 a text of several lines: each following line that
      | first line          starts with "|" (after spaces) is one line of it,
      | second line         each ending with a line break
Usage: make_messages.py CATALOGUE OUTPUT
"""
import re
import sys

NAME = re.compile(r"^(k[A-Za-z0-9]+)\s*=\s?(.*)$")


def parse(lines):
    messages, comments, current = [], [], None
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n").rstrip("\r")
        stripped = line.strip()
        if current is not None and stripped.startswith("|"):
            current[2].append(stripped[2:] if stripped.startswith("| ") else stripped[1:])
            continue
        current = None
        if not stripped:
            comments = []
            continue
        if stripped.startswith("#"):
            comments.append(stripped[1:].strip())
            continue
        match = NAME.match(stripped)
        if not match:
            sys.exit(f"{number}: not a message: {line}")
        name, text = match.group(1), match.group(2)
        if any(name == m[0] for m in messages):
            sys.exit(f"{number}: {name} is defined twice")
        if text == "":
            current = [name, comments, []]
            messages.append(current)
        else:
            if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
                text = text[1:-1]
            messages.append([name, comments, text])
        comments = []
    result = []
    for name, comments, text in messages:
        if isinstance(text, list):
            text = "".join(part + "\n" for part in text)
        result.append((name, comments, text))
    return result


def literal(data):
    pieces, line, after_escape = [], "", False
    for byte in data:
        if 0x20 <= byte < 0x7F and chr(byte) not in '"\\?':
            piece = chr(byte)
            # A hex escape would swallow a hex digit after it: end the literal there.
            if after_escape and piece in "0123456789abcdefABCDEF":
                pieces.append(line)
                line = ""
            after_escape = False
        else:
            piece = f"\\x{byte:02X}"
            after_escape = True
        if len(line) + len(piece) > 88:
            pieces.append(line)
            line = ""
        line += piece
    pieces.append(line)
    return "\n    ".join(f'"{piece}"' for piece in pieces)


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        messages = parse(f)
    out = [
        "// Generated from src/base/messages.txt by cmake/make_messages.py: edit the",
        "// catalogue, not this file. The program speaks GBK; the catalogue is UTF-8.",
        "#pragma once",
        "",
        "namespace skinpack::messages {",
        "",
    ]
    for name, comments, text in messages:
        try:
            data = text.encode("gbk")
        except UnicodeEncodeError as error:
            sys.exit(f"{name}: not expressible in GBK: {error}")
        shown = text.replace("\n", "\\n")
        if len(shown) > 60:
            shown = shown[:60] + "…"
        # Quoted, so that a text ending in a backslash cannot continue the comment.
        out.append(f'// "{shown}"')
        out.extend(f"// {c}" for c in comments)
        out.append(f"inline constexpr char {name}[] =\n    {literal(data)};")
    out += ["", "}  // namespace skinpack::messages", ""]
    text = "\n".join(out)
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
