#!/usr/bin/env python3
"""Checks the installer's executable image without running it: the machine and
PE kind of its target, a GUI subsystem, a manifest that asks for administrator
rights and per-monitor DPI awareness, imports from system DLLs only (a static
runtime: Windows has no MinGW DLLs to load), and of those only what the first
painted window needs at start, every other one delay-loaded. Exits non-zero
with every finding printed."""
import argparse
import re
import struct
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

# What the process maps at start, before its first window is painted: each
# DLL here is needed by then.
STARTUP_DLLS = {
    "kernel32.dll": "the process itself",
    "msvcrt.dll": "the C runtime",
    "user32.dll": "windows and messages",
    "gdi32.dll": "painting the skin",
    "comctl32.dll": "the tool tips and mouse-leave tracking, set up with the window; "
                    "v6 comes from the side-by-side store, which only a static import gets",
    "advapi32.dll": "the registry: an earlier install's folder and language before the first page",
    "shell32.dll": "the command line and the default install folder",
    "shlwapi.dll": "path checks for the default install folder",
    "ole32.dll": "COM on the window's thread",
    "ws2_32.dll": "curl_global_init starts Winsock before the window",
    "winmm.dll": "libcurl's clock",
}

# Delay-loaded: mapped on first use. The tests that run each late path are
# named so that a DLL that stops loading late shows there. urlmon.dll, for
# the system download, is in neither table: download/urlmon_library.cpp
# loads it from the system folder itself (win_downloader_test).
LATE_DLLS = {
    "oleacc.dll": "only when a screen reader asks (screen_reader_install_test, accessibility_test)",
    "oleaut32.dll": "the screen reader's variants and strings (the same tests)",
    "gdiplus.dll": "only for labels with a text effect (skinui_controls_test: LabelEffect*)",
    "wintrust.dll": "the package's signature check (package_signature_test, silent_install_test)",
    "crypt32.dll": "the signature check and libcurl's TLS certificates (package_signature_test, tls_test)",
    "bcrypt.dll": "the download's digests and libcurl's random numbers (digest_test, tls_test)",
    "winhttp.dll": "the proxy lookup before a libcurl download (proxy_install_test)",
    "netapi32.dll": "the account probes (probes_test, delay_load_test, silent_install_test)",
    "wtsapi32.dll": "the console user probe (probes_test, delay_load_test, silent_install_test)",
}



def delay_imports(image):
    """The DLLs the PE image delay-loads, and the problems of their address
    tables. The GNU linker leaves the delay import directory empty, so the
    descriptors are found by their shape: attributes 1 (RVAs), then the RVAs
    of an ASCII "*.dll" name, of the module handle, of the address table and
    of the name table, all inside the image's sections. Until its first call
    every slot of the address table holds the address of the stub that loads
    the DLL, which must lie in code: a slot that points elsewhere (0, when
    the linker dropped the stub) jumps there on the first call."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    wide = struct.unpack_from("<H", image, optional)[0] == 0x20B
    base = struct.unpack_from("<Q" if wide else "<I", image, optional + (24 if wide else 28))[0]
    slot_format, slot_size = ("<Q", 8) if wide else ("<I", 4)
    table = []
    for i in range(sections):
        s = optional + optional_size + 40 * i
        vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", image, s + 8)
        code = struct.unpack_from("<I", image, s + 36)[0] & 0x20
        table.append((vaddr, max(vsize, rsize), raw, rsize, code))

    def offset(r):
        for vaddr, span, raw, rsize, _ in table:
            if vaddr <= r < vaddr + span:
                return r - vaddr + raw if r - vaddr < rsize else -1
        return None

    def in_code(va):
        return any(code and vaddr <= va - base < vaddr + span for vaddr, span, _, _, code in table)

    names, problems = set(), []
    for vaddr, span, raw, rsize, _ in table:
        for at in range(raw, raw + rsize - 32, 4):
            attributes, name, module, iat, int_ = struct.unpack_from("<IIIII", image, at)
            if attributes != 1 or None in (offset(module), offset(iat), offset(int_)):
                continue
            start = offset(name)
            if start is None or start < 0:
                continue
            stop = image.find(b"\0", start, start + 64)
            text = image[start:stop] if stop > 0 else b""
            if not re.fullmatch(rb"[A-Za-z0-9_.-]+\.dll", text, re.I):
                continue
            dll = text.decode("ascii")
            names.add(dll)
            slots, hints = offset(iat), offset(int_)
            for n in range(0, 100000):
                if hints < 0 or struct.unpack_from(slot_format, image, hints + n * slot_size)[0] == 0:
                    break
                target = struct.unpack_from(slot_format, image, slots + n * slot_size)[0] if slots >= 0 else 0
                if not in_code(target):
                    problems.append(f"{dll}: slot {n} of its address table points at {target:#x}, not at a loading stub")
    return sorted(names), problems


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
    early = [d for d in dlls if d not in STARTUP_DLLS]
    if early:
        problems.append("maps at start what the first window does not need: " + ", ".join(early))

    with open(args.exe, "rb") as f:
        image = f.read()
    late_names, slot_problems = delay_imports(image)
    late = sorted({d.lower() for d in late_names})
    problems += slot_problems
    unknown = [d for d in late if d not in LATE_DLLS]
    if unknown:
        problems.append("delay-loads DLLs no one decided on: " + ", ".join(unknown))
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

    print(f"{args.exe}: {fmt}, magic {magic}, imports {', '.join(dlls)}; delay-loads {', '.join(late)}")
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
