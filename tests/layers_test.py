#!/usr/bin/env python3
"""The layers run one way: every include of a module names a folder that its layer may
use. Tests, fuzz targets, benchmarks and the test doubles may include any layer."""
import pathlib
import re
import sys

# Each layer and the layers its modules may include (itself included). platform, the
# terminal, files, devices and threads of the system, is used only by the top two.
MAY_INCLUDE = {
    "base": {"base"},
    "reduce": {"base", "reduce"},
    "predict": {"base", "predict"},
    "station": {"base", "reduce", "predict", "station"},
    "report": {"base", "reduce", "predict", "station", "report"},
    "platform": {"base", "report", "platform"},
    "commands": {"base", "reduce", "predict", "station", "report", "platform", "commands"},
    "app": {"base", "reduce", "predict", "station", "report", "platform", "commands", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def crossings(root):
    found = []
    for layer, allowed in MAY_INCLUDE.items():
        for path in sorted((root / layer).glob("*")):
            if path.suffix not in (".h", ".cpp") or path.stem.endswith("_test"):
                continue
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                folder = included.split("/")[0] if "/" in included else None
                if folder not in allowed:
                    found.append(f"{path.relative_to(root)}: includes \"{included}\"")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = crossings(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes cross a layer upward or name no folder", file=sys.stderr)
        return 1
    print("every include names a folder its layer may use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
