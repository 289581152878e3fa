"""Prints a document to PostScript through the Publisher server, the way
tessal does (see docs/automation.md), and keeps the print file.

The benchmark needs the intermediate PostScript to time Ghostscript alone,
and tessal removes its print file when it is done, so this client speaks the
server's protocol itself: open, set the printer, count the pages, print the
whole range, wait until the file's lock is free, close, quit.
"""

import fcntl
import os
import struct
import subprocess
import time

OPEN_DOC, ACTIVE_DOC, QUIT = 38, 1, 39
DOC_PRINTER, DOC_PAGES, PRINT_RANGE, CLOSE_DOC = 1, 17, 54, 48
DOC_TAGGED = 0x6001
PAGE_COUNT = 3
METHOD, GET, PUT = 1, 2, 4


class ServerError(Exception):
    """A dispatch error or a broken conversation with the server."""


def _bstr(text):
    units = text.encode("utf-16-le")
    return struct.pack("<BI", 8, len(units) // 2) + units


def _value(v):
    if isinstance(v, bool):
        return struct.pack("<BB", 11, 1 if v else 0)
    if isinstance(v, int):
        return struct.pack("<Bi", 3, v)
    return _bstr(v)


class Server:
    """One tessal-pubserver child and its request channel."""

    def __init__(self, program, env=None):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env)
        self.next_id = 1
        hello = self._read_frame()
        if len(hello) != 8 or hello[:4] != b"TSPS":
            raise ServerError("no hello from the server")

    def _read_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.proc.stdout.read(n - len(data))
            if not chunk:
                raise ServerError("the server closed its output")
            data += chunk
        return data

    def _read_frame(self):
        (n,) = struct.unpack("<I", self._read_exact(4))
        return self._read_exact(n)

    def invoke(self, obj, dispid, kind, args=()):
        rid = self.next_id
        self.next_id += 1
        body = struct.pack("<BIIiBI", 1, rid, obj, dispid, kind, len(args))
        body += b"".join(_value(a) for a in args)
        self.proc.stdin.write(struct.pack("<I", len(body)) + body)
        self.proc.stdin.flush()
        reply = self._read_frame()
        status, got = struct.unpack_from("<BI", reply, 0)
        if got != rid:
            raise ServerError("response to another request")
        rest = reply[5:]
        if status != 0:
            (hresult,) = struct.unpack_from("<i", rest, 0)
            raise ServerError("dispatch error 0x%08x" % (hresult & 0xFFFFFFFF))
        tag = rest[0]
        if tag in (3, 9):
            return struct.unpack_from("<i" if tag == 3 else "<I", rest, 1)[0]
        if tag == 11:
            return rest[1] != 0
        if tag == 8:
            (count,) = struct.unpack_from("<I", rest, 1)
            return rest[5:5 + 2 * count].decode("utf-16-le")
        return None

    def quit(self):
        try:
            self.invoke(0, QUIT, METHOD)
        except (ServerError, BrokenPipeError):
            pass
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def wait_complete(path, timeout=120.0):
    """Waits (finely, unlike tessal's once-a-second check) until the
    server's lock on `path` is gone; returns the seconds waited."""
    begin = time.monotonic()
    while time.monotonic() - begin < timeout:
        try:
            fd = os.open(path, os.O_RDONLY)
        except FileNotFoundError:
            time.sleep(0.002)
            continue
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return time.monotonic() - begin
        except BlockingIOError:
            time.sleep(0.002)
        finally:
            os.close(fd)
    raise ServerError("the print file did not complete")


def print_document(server, source, ps_path, printer="Inkwell", tagged=False):
    """Prints every page of `source` into `ps_path` (with the marks and
    structure of a tagged PDF when `tagged`); returns the page count."""
    opened = server.invoke(0, OPEN_DOC, METHOD, [source, True, False, 3])
    doc = server.invoke(0, ACTIVE_DOC, GET)
    try:
        saved = server.invoke(doc, DOC_PRINTER, GET)
        server.invoke(doc, DOC_PRINTER, PUT, [printer])
        if tagged:
            server.invoke(doc, DOC_TAGGED, PUT, [True])
        pages = server.invoke(doc, DOC_PAGES, GET)
        count = server.invoke(pages, PAGE_COUNT, GET)
        server.invoke(doc, PRINT_RANGE, METHOD, [1, count, ps_path, 1, True])
        wait_complete(ps_path)
        if saved:
            server.invoke(doc, DOC_PRINTER, PUT, [saved])
        return count
    finally:
        server.invoke(doc, CLOSE_DOC, METHOD)
        del opened
