#!/usr/bin/env python3
"""The line that introduces each settings class in platform/settings, by class id: the comment
above the class, its lines joined. Run as a program, it writes them as a C++ source for the host:

  scripts/settings_summaries.py OUT.cpp"""

import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def summaries():
    """The comment above each settings class, by class id."""
    found = {}
    for header in sorted((ROOT / "platform" / "settings").rglob("*.h")):
        text = header.read_text()
        for match in re.finditer(r"((?:^[ \t]*///[^\n]*\n)+)(?:template[^\n]*\n)?struct Settings(\w+)\b", text, re.M):
            lines = match.group(1).splitlines()
            found[match.group(2)] = " ".join(line.strip()[3:].strip() for line in lines)
    return found


def source():
    # JSON strings are valid C++ string literals once non-ASCII characters stay as UTF-8 bytes.
    rows = "\n".join(
        f"        {{{json.dumps(classId)}, {json.dumps(text, ensure_ascii=False)}}},"
        for classId, text in sorted(summaries().items())
    )
    return f"""// Generated from the comments above the settings classes by scripts/settings_summaries.py.
#include "SettingsSummaries.h"

#include <map>

namespace Kelpin::Host {{

std::string SettingsSummary(const std::string& classId) {{
    static const std::map<std::string, std::string> summaries{{
{rows}
    }};
    const auto found = summaries.find(classId);
    return found == summaries.end() ? std::string() : found->second;
}}

}}  // namespace Kelpin::Host
"""


if __name__ == "__main__":
    out = pathlib.Path(sys.argv[1])
    text = source()
    if not out.is_file() or out.read_text() != text:
        out.write_text(text)
