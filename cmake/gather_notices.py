#!/usr/bin/env python3
"""Gathers the open-source notices of everything the program ships.

For each component the Debian packages that hold its library files are looked
up (dpkg -S) and their copyright files read from /usr/share/doc/<package>;
a file bundled with the program (a font's licence) is taken as it is. The
result is one JSON array of {"label", "packages", "libraries", "texts"}.

A library, package or copyright file that cannot be found fails the build:
a notice must never go missing silently.

    gather_notices.py --out notices.json \
        --component "Qt=libQt6Core.so.6,libQt6Gui.so.6" \
        --component "Host Grotesk font=@/path/OFL.txt"
"""
import argparse
import json
import os
import subprocess
import sys

LIBRARY_DIRS = ["/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/lib64", "/usr/lib", "/lib"]


def find_library(name):
    for folder in LIBRARY_DIRS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    sys.exit(f"gather_notices: the library {name} is not installed")


def package_of(path):
    # Merged /usr: a package may name the file under /lib or under /usr/lib.
    candidates = [path, os.path.realpath(path)]
    for known in list(candidates):
        candidates.append(known[4:] if known.startswith("/usr/") else "/usr" + known)
    for candidate in candidates:
        done = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if done.returncode == 0 and done.stdout:
            return done.stdout.split(":", 1)[0].strip()
    sys.exit(f"gather_notices: no package holds {path}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--component", action="append", default=[])
    args = parser.parse_args()

    entries = []
    for component in args.component:
        label, _, sources = component.partition("=")
        if not label or not sources:
            sys.exit(f"gather_notices: bad component {component!r}")
        packages, libraries, texts = [], [], []
        if sources.startswith("@"):
            path = sources[1:]
            if not os.path.isfile(path):
                sys.exit(f"gather_notices: the licence file {path} of {label} is missing")
            with open(path, encoding="utf-8") as f:
                texts.append(f.read())
        else:
            for library in sources.split(","):
                libraries.append(library)
                package = package_of(find_library(library))
                if package in packages:
                    continue
                packages.append(package)
                copyright_path = f"/usr/share/doc/{package}/copyright"
                if not os.path.isfile(copyright_path):
                    sys.exit(f"gather_notices: the package {package} of {label} has no copyright file")
                with open(copyright_path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                # Packages built from one source share one copyright file.
                if text not in texts:
                    texts.append(text)
        entries.append({"label": label, "packages": packages, "libraries": libraries, "texts": texts})

    text = json.dumps(entries, ensure_ascii=False, indent=1)
    # Rewrite only on change, so an unchanged system rebuilds nothing.
    if os.path.exists(args.out):
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
