#!/usr/bin/env python3
"""A client written with python's ctypes loads liborvix, starts and stops the core through the
function API and reads the last-error text, as an outside program would; python's own XML
parser then reads the command log the run wrote."""
import ctypes
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def sanitizer_preload(library):
    """The sanitizer runtimes the library needs first in the process, if it was built with them:
    GCC's shared runtimes, which the library names; or clang's, which only a program links, so
    that the library leaves the runtime's symbols undefined and clang's shared runtime (which
    holds UndefinedBehaviorSanitizer's too) must be loaded for it."""
    needed = subprocess.run(["ldd", library], capture_output=True, text=True).stdout
    runtimes = []
    for name in ("libasan.so", "libubsan.so"):
        if name in needed:
            path = subprocess.run(["gcc", "-print-file-name=" + name], capture_output=True, text=True).stdout.strip()
            runtimes.append(os.path.realpath(path))
    if not runtimes:
        undefined = subprocess.run(["nm", "-D", "--undefined-only", library], capture_output=True, text=True).stdout
        if "__asan_init" in undefined.split():
            path = subprocess.run(["clang", "-print-file-name=libclang_rt.asan-x86_64.so"], capture_output=True,
                                  text=True).stdout.strip()
            runtimes.append(os.path.realpath(path))
    return runtimes


def isolate(top, env=os.environ):
    """Points the user's folders (home, temporary, data, configuration) and the per-user
    settings of env into the folder top, so that a check touches nothing of the user's."""
    for var, sub in (("HOME", "home"), ("TMPDIR", "tmp"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config")):
        os.makedirs(os.path.join(top, sub), exist_ok=True)
        env[var] = os.path.join(top, sub)
    env["EROVAN2_REGISTRY"] = os.path.join(top, "registry")


def reexec_with_sanitizers(library):
    runtimes = sanitizer_preload(library)
    if not runtimes or os.environ.get("EROVAN2_CTYPES_CHILD"):
        return
    env = dict(os.environ, EROVAN2_CTYPES_CHILD="1", LD_PRELOAD=":".join(runtimes),
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
    sys.exit(subprocess.run([sys.executable] + sys.argv, env=env).returncode)


def load(library):
    lib = ctypes.CDLL(library)
    lib.OrvixInit.restype = ctypes.c_void_p
    lib.OrvixInit.argtypes = [ctypes.c_char_p]
    lib.OrvixExit.restype = ctypes.c_int
    lib.OrvixExit.argtypes = [ctypes.c_void_p]
    lib.OrvixGetLastError.restype = ctypes.c_char_p
    lib.OrvixGetLastError.argtypes = [ctypes.c_void_p]
    lib.OrvixSetLastError.restype = ctypes.c_int
    lib.OrvixSetLastError.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.UserGetActiveName.restype = ctypes.c_char_p
    lib.UserGetActiveName.argtypes = []
    lib.OrvixSetTitle.restype = ctypes.c_int
    lib.OrvixSetTitle.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    lib.TitleGet.restype = ctypes.c_char_p
    lib.TitleGet.argtypes = [ctypes.c_char_p]
    return lib


def main():
    library = os.environ.get("EROVAN2_LIBORVIX")
    if not library:
        print("EROVAN2_LIBORVIX is not set")
        return 1
    reexec_with_sanitizers(library)
    failures = []
    checks = []

    def check(what, got, expected):
        checks.append(what)
        if got != expected:
            failures.append("%s: got %r, expected %r" % (what, got, expected))

    with tempfile.TemporaryDirectory() as top:
        isolate(top)
        root = os.path.join(top, "root with blank")
        lib = load(library)

        check("first last error", lib.OrvixGetLastError(None), b"")
        check("exit without core", lib.OrvixExit(None), 0)
        check("its reason", lib.OrvixGetLastError(None), b"OrvixExit: NULL Orvix app pointer.")

        core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'" /Nonsense')
        check("start with a bad switch", core, None)
        text = lib.OrvixGetLastError(None) or b""
        check("its first line", text.split(b"\n")[0], b"COrvixCore::Init: failed to parse command line arguments.")

        core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'" /UnitSystem=US')
        check("start", core is not None, True)
        check("root made", os.path.isdir(root), True)
        check("second start gives the same core", lib.OrvixInit(None), core)
        check("foreign core", lib.OrvixExit(ctypes.c_void_p(0x1234)), 0)
        check("its reason", lib.OrvixGetLastError(None), b"OrvixExit: invalid Orvix app pointer.")
        check("user name", lib.UserGetActiveName().decode(), __import__("pwd").getpwuid(os.getuid()).pw_name[:20])

        awkward = b'Tom\'s <a> & "b" %s'
        check("set a title", lib.OrvixSetTitle(core, b"STR_AWKWARD", awkward, 1), 1)
        check("read it back", lib.TitleGet(b"STR_AWKWARD"), awkward)

        check("exit", lib.OrvixExit(core), 1)
        check("exit again", lib.OrvixExit(core), 0)
        check("start after exit", lib.OrvixInit(b"python"), None)
        check("no last error after exit", lib.OrvixGetLastError(None), None)

        session = os.path.join(os.environ["TMPDIR"], "erovan2-%d" % os.getuid())
        log = ElementTree.parse(os.path.join(session, "commands.xml")).getroot()
        check("command log root", log.tag, "commands")
        users = {element.get("name"): element for element in log.iter("user")}
        check("start logged with its arguments", users.get("OrvixInit", {}).get("args", "").endswith("/UnitSystem=US"),
              True)
        check("title logged as given", users.get("OrvixSetTitle", {}).get("text"), awkward.decode())
        check("exit logged", "OrvixExit" in users, True)
        check("close logged", [e.get("name") for e in log.iter("app")][-1:], ["CloseOrvix"])

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
