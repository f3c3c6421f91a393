#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the Debian changelog of the package from CHANGELOG.md: one entry per released version,
one item per section ("Added", "Fixed", ...) with the section's list under it, wrapped to fit
the 80 columns that Debian's tools expect.

Usage: changelog.py CHANGELOG.md MAINTAINER OUTPUT
"""
import datetime
import email.utils
import re
import sys
import textwrap

RELEASE = re.compile(r"^## \[(?P<version>[^\]]+)\] - (?P<date>\d{4}-\d{2}-\d{2})\s*$")
SECTION = re.compile(r"^### (?P<section>.+?)\s*$")


def Entries(lines):
    """Yields (version, date, sections) for each release; sections maps a name to its items."""
    release = None
    section = None
    for line in lines:
        if line.startswith("## "):
            if release:
                yield release
            match = RELEASE.match(line)
            release = (match["version"], match["date"], {}) if match else None
            section = None
        elif not release:
            continue
        elif match := SECTION.match(line):
            section = release[2].setdefault(match["section"], [])
        elif line.startswith("- ") and section is not None:
            section.append(line[2:].strip())
        elif line.startswith("  ") and section:
            section[-1] += " " + line.strip()
    if release:
        yield release


def main(source, maintainer, output):
    with open(source, encoding="utf-8") as file:
        lines = file.read().splitlines()
    entries = []
    for version, date, sections in Entries(lines):
        day = datetime.datetime.combine(
            datetime.date.fromisoformat(date), datetime.time(12), datetime.timezone.utc
        )
        text = [f"krt40-ip ({version}) unstable; urgency=medium", ""]
        for name, items in sections.items():
            text.append(f"  * {name}:")
            for item in items:
                text += textwrap.wrap(
                    item,
                    width=79,
                    initial_indent="    - ",
                    subsequent_indent="      ",
                    break_on_hyphens=False,
                )
        text += ["", f" -- {maintainer}  {email.utils.format_datetime(day)}"]
        entries.append("\n".join(text) + "\n")
    if not entries:
        sys.exit(f'{source}: no released version (a line like "## [1.0.0] - 2026-01-31")')
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(entries))


if __name__ == "__main__":
    main(*sys.argv[1:])
