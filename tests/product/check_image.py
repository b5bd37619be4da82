#!/usr/bin/env python3
"""Checks the installer's executable image without running it: the machine and
PE kind of its target, a GUI subsystem, a manifest that asks for administrator
rights and per-monitor DPI awareness, and imports from system DLLs only (a static runtime: Windows has no
MinGW DLLs to load). Exits non-zero with every finding printed."""
import argparse
import re
import subprocess
import sys

EXPECTED = {
    # target: (objdump file format, PE optional header magic)
    "i686": ("pei-i386", "010b"),
    "x86_64": ("pei-x86-64", "020b"),
}

# DLLs every Windows installation has; anything else would have to be shipped.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "gdi32.dll", "gdiplus.dll", "iphlpapi.dll", "kernel32.dll", "msimg32.dll",
    "msvcrt.dll", "netapi32.dll", "normaliz.dll", "ntdll.dll", "ole32.dll",
    "oleacc.dll", "oleaut32.dll", "rpcrt4.dll", "secur32.dll", "shell32.dll",
    "shlwapi.dll", "urlmon.dll", "user32.dll", "userenv.dll", "uxtheme.dll",
    "version.dll", "winhttp.dll", "wininet.dll", "winmm.dll", "wintrust.dll", "ws2_32.dll",
    "wtsapi32.dll",
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--target", required=True, choices=sorted(EXPECTED))
    args = ap.parse_args()

    fmt, magic = EXPECTED[args.target]
    headers = subprocess.run([args.objdump, "-p", args.exe], check=True,
                             capture_output=True, text=True).stdout
    problems = []

    m = re.search(r"file format (\S+)", headers)
    if not m or m.group(1) != fmt:
        problems.append(f"file format {m.group(1) if m else '?'}, expected {fmt}")
    m = re.search(r"^Magic\s+(\w+)", headers, re.M)
    if not m or m.group(1).lower() != magic:
        problems.append(f"optional header magic {m.group(1) if m else '?'}, expected {magic}")
    m = re.search(r"^Subsystem\s+(\w+)", headers, re.M)
    if not m or int(m.group(1), 16) != 2:
        problems.append(f"subsystem {m.group(1) if m else '?'}, expected 2 (Windows GUI)")

    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", headers)})
    if not dlls:
        problems.append("no imports found")
    foreign = [d for d in dlls if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    if foreign:
        problems.append("imports DLLs that Windows does not have: " + ", ".join(foreign))

    with open(args.exe, "rb") as f:
        image = f.read()
    if not re.search(rb'<requestedExecutionLevel\s+level="requireAdministrator"', image):
        problems.append("no manifest asking for requireAdministrator")
    if b"Microsoft.Windows.Common-Controls" not in image:
        problems.append("the manifest does not name the common controls v6")
    # The window scales itself per monitor: the system must never stretch it.
    # Systems that do not know per-monitor v2 fall back to per-monitor.
    if not re.search(rb'<dpiAware\b[^>]*>\s*true/pm\s*</dpiAware>', image):
        problems.append("the manifest does not declare dpiAware true/pm")
    if not re.search(rb'<dpiAwareness\b[^>]*>\s*PerMonitorV2,\s*PerMonitor\s*</dpiAwareness>', image):
        problems.append("the manifest does not declare dpiAwareness PerMonitorV2, PerMonitor")
    # A manifest naming another architecture stops the program from starting
    # ("side-by-side configuration is incorrect").
    arch = {"i686": b"x86", "x86_64": b"amd64"}[args.target]
    for a in set(re.findall(rb'processorArchitecture="([^"]*)"', image)):
        if a not in (b"*", arch):
            problems.append(f"manifest names processorArchitecture {a.decode()}")

    print(f"{args.exe}: {fmt}, magic {magic}, imports {', '.join(dlls)}")
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
